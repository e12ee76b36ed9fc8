// The scripting language beside Lua 5.4, in the same run: a counting loop with arithmetic, a
// while loop with an if/else in its body, and compiling a long generated program. Each row
// first checks that both languages give the value a C++ loop gives, then times both by
// processor time, in turn in each iteration, and reports script / Lua, the process's peak
// resident memory and the most value objects alive during a script run (which must not grow
// with the iteration count). Goals: loops within 10 times Lua, compiling within 5 times.
// Release build, one core of a machine at load 45, the old and new interpreter in turn: the
// counting loop 9.8-10.5 before, 6.7 now; the while loop 12.6-14.1 before, 8.5-8.8 now. Loops
// make no value object: integers, extendeds and booleans are held natively while an expression
// runs. Compiling, the old and new tokenizer in turn on one core of a machine at load 18-40:
// 7.2-7.5 before, 2.9-4.4 now; by instructions (callgrind: the compile against luaL_loadstring) 4.5
// before, 2.4 now. The tokenizer took over half of it (a character at a time through a stream,
// a heap object per token, every identifier asked of the type and class registries); reading
// the text in place, tokens made in blocks and each distinct word's kind asked once per source
// cut it from 1,400 to 260 instructions a token. What remains is mostly the tree: building it,
// and freeing the previous one.
#include <benchmark/benchmark.h>

#include <string>
#include <sys/resource.h>

#include <cstdint>
#include <memory>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "platform/runtime/ProcessUsage.h"
#include "platform/runtime/SysUtils.h"
#include "report/script/Program.h"
#include "report/script/TypedValues.h"

namespace {

double PeakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Processor seconds since `since` (a ThreadCpuSeconds reading): on a shared machine the wall
// clock would also count the time other programs held the core.
double Seconds(double since) { return ThreadCpuSeconds() - since; }

struct LuaState {
  lua_State* L = luaL_newstate();
  LuaState() { luaL_openlibs(L); }
  ~LuaState() { lua_close(L); }
};

// Loads the chunk and leaves the function on the stack; false on a syntax error.
bool LuaLoad(LuaState& lua, const String& chunk) { return luaL_loadstring(lua.L, chunk.c_str()) == LUA_OK; }

// Calls the function on top of the stack (keeping it) and answers its integer result.
bool LuaCall(LuaState& lua, Int64& result) {
  lua_pushvalue(lua.L, -1);
  if (lua_pcall(lua.L, 0, 1, 0) != LUA_OK) return false;
  result = lua_tointeger(lua.L, -1);
  lua_pop(lua.L, 1);
  return true;
}

bool ScriptCall(TraProgram& program, Int64& result) {
  auto* value = dynamic_cast<TraIntegerValue*>(program.Execute());
  if (!value) return false;
  result = value->Value();
  return true;
}

std::unique_ptr<TraProgram> ScriptCompile(const String& source) {
  auto program = std::make_unique<TraProgram>();
  program->SetSource(source);
  program->CompileSource();
  return program;
}

void Report(benchmark::State& state, double script, double lua, Int64 peakValues) {
  const auto runs = static_cast<double>(state.iterations());
  state.counters["script_ms"] = script / runs * 1000;
  state.counters["lua_ms"] = lua / runs * 1000;
  state.counters["ratio"] = lua > 0 ? script / lua : 0;
  state.counters["peak_rss_mb"] = PeakRssMb();
  state.counters["peak_values"] = static_cast<double>(peakValues);
}

// Loads the Lua chunk and calls both once; false, with the run marked as failed, when either
// does not give the expected value.
bool BothGive(benchmark::State& state, TraProgram& program, LuaState& L, const String& lua, Int64 expected) {
  Int64 got = 0;
  if (!program.Compiled() || !ScriptCall(program, got) || got != expected) {
    state.SkipWithError(("script gave " + IntToStr(got) + ", expected " + IntToStr(expected)).c_str());
    return false;
  }
  if (!LuaLoad(L, lua) || !LuaCall(L, got) || got != expected) {
    state.SkipWithError(("Lua gave " + IntToStr(got) + ", expected " + IntToStr(expected)).c_str());
    return false;
  }
  return true;
}

// Runs both after checking them against the expected value; times each run.
void RunRow(benchmark::State& state, const String& script, const String& lua, Int64 expected) {
  auto program = ScriptCompile(script);
  LuaState L;
  Int64 got = 0;
  if (!BothGive(state, *program, L, lua, expected)) return;
  double scriptSeconds = 0;
  double luaSeconds = 0;
  Int64 peakValues = 0;
  for (auto _ : state) {
    const Int64 liveBefore = TraValue::LiveCount();
    TraValue::ResetPeakLiveCount();
    double start = ThreadCpuSeconds();
    ScriptCall(*program, got);
    const double script = Seconds(start);
    scriptSeconds += script;
    peakValues = std::max(peakValues, TraValue::PeakLiveCount() - liveBefore);
    start = ThreadCpuSeconds();
    LuaCall(L, got);
    luaSeconds += Seconds(start);
    state.SetIterationTime(script);
  }
  Report(state, scriptSeconds, luaSeconds, peakValues);
}

void ArithmeticLoop(benchmark::State& state) {
  const Int64 count = state.range(0);
  Int64 expected = 0;
  for (Int64 i = 1; i <= count; ++i) expected = (expected + i * 3) % 1000003;
  RunRow(state,
         "function F: Integer; var s, i: Integer; begin s := 0; for i := 1 to " + IntToStr(count) +
             " do s := (s + i * 3) mod 1000003; Result := s; end;",
         "local s = 0 for i = 1, " + IntToStr(count) + " do s = (s + i * 3) % 1000003 end return s", expected);
}
BENCHMARK(ArithmeticLoop)->ArgName("iterations")->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);

void WhileIfLoop(benchmark::State& state) {
  const Int64 count = state.range(0);
  Int64 expected = 0;
  for (Int64 i = 0; i < count; ++i) expected = i % 3 == 0 ? (expected + i) % 1000003 : expected + 1;
  RunRow(state,
         "function F: Integer; var s, i: Integer; begin i := 0; s := 0; while i < " + IntToStr(count) +
             " do begin if i mod 3 = 0 then s := (s + i) mod 1000003 else s := s + 1; i := i + 1; end; "
             "Result := s; end;",
         "local i, s = 0, 0 while i < " + IntToStr(count) +
             " do if i % 3 == 0 then s = (s + i) % 1000003 else s = s + 1 end i = i + 1 end return s",
         expected);
}
BENCHMARK(WhileIfLoop)->ArgName("iterations")->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);

// Built-in routines on the way: a substring, a length and a number's text per iteration.
void StringRoutines(benchmark::State& state) {
  const Int64 count = state.range(0);
  const auto expected = static_cast<Int64>(3 + std::to_string(6 + count).size());
  RunRow(state,
         "function F: Integer; var s, t: String; i: Integer; begin t := 'abcdef'; for i := 1 to " + IntToStr(count) +
             " do s := Copy(t, 2, 3) + IntToStr(Length(t) + i); Result := Length(s); end;",
         "local t, s = 'abcdef', '' for i = 1, " + IntToStr(count) +
             " do s = string.sub(t, 2, 4) .. tostring(#t + i) end return #s",
         expected);
}
BENCHMARK(StringRoutines)->ArgName("iterations")->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);

void CompileProgram(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  String script = "function F: Integer; var a: Integer; begin a := 0;\r\n";
  String lua = "local a = 0\n";
  Int64 expected = 0;
  for (int k = 1; k <= count; ++k) {
    script += "  a := (a + " + IntToStr(k) + " * 3) mod 1000003;\r\n";
    lua += "a = (a + " + IntToStr(k) + " * 3) % 1000003\n";
    expected = (expected + Int64{k} * 3) % 1000003;
  }
  script += "  Result := a;\r\nend;";
  lua += "return a";

  auto program = ScriptCompile(script);
  LuaState L;
  if (!BothGive(state, *program, L, lua, expected)) return;
  lua_pop(L.L, 1);
  double scriptSeconds = 0;
  double luaSeconds = 0;
  for (auto _ : state) {
    double start = ThreadCpuSeconds();
    program->CompileSource();
    const double script = Seconds(start);
    scriptSeconds += script;
    if (!program->Compiled()) state.SkipWithError("the generated program no longer compiles");
    start = ThreadCpuSeconds();
    if (!LuaLoad(L, lua)) state.SkipWithError("Lua refused the generated chunk");
    lua_pop(L.L, 1);
    luaSeconds += Seconds(start);
    state.SetIterationTime(script);
  }
  Report(state, scriptSeconds, luaSeconds, 0);
}
BENCHMARK(CompileProgram)->ArgName("statements")->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
