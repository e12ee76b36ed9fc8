# What the tools built, read for scripts/check-architecture: the link graph from CMake's file API,
# the headers each file included from the compiler's dependency files (through Ninja's log), and
# the state and calls of the compiled objects. Reading the build instead of the CMake and C++ text
# leaves no spelling to get round the checks: what links, includes or registers is what was built.
package BuildOutput;
use strict;
use warnings;
use JSON::PP;

sub slurp {
  open(my $in, '<:raw', $_[0]) or die "cannot read $_[0]: $!\n";
  local $/;
  return <$in> // '';
}

# The codemodel reply of the configured tree: { name => { type, dir, build_dir } }. Its
# dependencies are the build's order, not its links: CMake lines up the libraries of a link cycle
# one after another, and a link against the layers makes one. The links are link_graph's.
sub targets {
  my ($build) = @_;
  my $reply = "$build/.cmake/api/v1/reply";
  my ($index) = sort { $b cmp $a } glob("$reply/index-*.json");
  die "$build: no CMake file API reply; configure with $build/.cmake/api/v1/query/codemodel-v2 present\n"
      unless $index;
  my ($codemodel) = map { $_->{jsonFile} } grep { $_->{kind} eq 'codemodel' }
      @{ decode_json(slurp($index))->{objects} };
  my $model = decode_json(slurp("$reply/$codemodel"));
  my %targets;
  for my $entry (@{ $model->{configurations}[0]{targets} }) {
    my $target = decode_json(slurp("$reply/$entry->{jsonFile}"));
    $targets{$target->{name}} = {
      type => $target->{type},
      dir => $target->{paths}{source},
      build_dir => $target->{paths}{build},
    };
  }
  return \%targets;
}

# What each target links, as CMake resolved it, whatever the CMake text's spelling (a variable,
# a list or string built up, a function's arguments, cmake_language, a property, link_libraries,
# a generator expression, an ALIAS or an INTERFACE library in between): { name => [names] }, from
# CMake's own drawing of the link graph (--graphviz). $graph names one drawn at the configure; else
# the build's source is configured once more beside it, from its cache (no compiler is probed
# again), and the build is left as it was.
sub link_graph {
  my ($build, $source, $graph) = @_;
  my $scratch;
  if (!$graph) {
    require File::Temp;
    $scratch = File::Temp::tempdir('kovar-links-XXXXXX', TMPDIR => 1, CLEANUP => 1);
    my $cache = slurp("$build/CMakeCache.txt");
    $cache =~ s/\Q$build\E(?=[\/\n])/$scratch/g;
    write_file("$scratch/CMakeCache.txt", $cache);
    mkdir "$scratch/CMakeFiles";
    system('cp', '-a', $_, "$scratch/CMakeFiles/") == 0 or die "cannot copy $_\n"
        for grep { -d } glob("$build/CMakeFiles/[0-9]*");
    $graph = "$scratch/links.dot";
    graph_options($scratch);
    my $log = "$scratch/configure.log";
    system("cmake '--graphviz=$graph' -S '$source' -B '$scratch' >'$log' 2>&1") == 0
        or die "configuring $source beside $build for its link graph failed:\n" . slurp($log);
  }
  my (%name, %links);
  for (split /\n/, slurp($graph)) {
    $name{$1} = (split /\\n/, $2)[0] if /^\s*"(node\d+)" \[ label = "([^"]+)"/;  # "name\n(alias)"
    push @{ $links{$name{$1}} }, $name{$2} if /^\s*"(node\d+)" -> "(node\d+)"/ && $name{$1} && $name{$2};
  }
  return \%links;
}

# The options of a link graph written in $dir: one file, the targets only.
sub graph_options {
  write_file("$_[0]/CMakeGraphVizOptions.cmake", "set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)\n"
      . "set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)\nset(GRAPHVIZ_EXTERNAL_LIBS FALSE)\n");
}

sub write_file {
  open(my $out, '>:raw', $_[0]) or die "cannot write $_[0]: $!\n";
  print $out $_[1];
  close $out or die "cannot write $_[0]: $!\n";
}

# The target an object file of the build belongs to, from its path (<dir>/CMakeFiles/<name>.dir/…).
sub target_of_object { $_[0] =~ m{CMakeFiles/([^/]+)\.dir/} ? $1 : undef }

# The source files a unity batch compiles, in order, as paths from the top.
sub unity_members {
  my ($build, $top, $object) = @_;
  my $cxx = "$build/$object" =~ s/\.o$//r;
  return () unless $cxx =~ m{/Unity/unity_[^/]*\.cxx$} && -e $cxx;
  return map { relative($top, $_) } slurp($cxx) =~ /^#include "([^"]+)"/mg;
}

sub relative {
  my ($top, $path) = @_;
  1 while $path =~ s{/(?!\.\.?/)[^/]+/\.\./}{/};
  $path =~ s{^\Q$top\E/}{};
  return $path;
}

# Every header of the tree each compiled file included, as the compiler listed it: [target, file,
# header]. A unity batch's list follows its files in order, and a header goes to the file that
# first included it (a later file of the batch that includes it too is not told apart). What
# the precompiled header brings, listed before the first file, is the build's, not a file's.
# Objects not yet built are counted, so that a check of a half-built tree says so.
sub compiled_includes {
  my ($build, $top, $tracked) = @_;
  my (@includes, %objects, $object, $file, $missing);
  my $norm = sub {
    my ($path) = @_;
    $path = "$build/$path" unless $path =~ m{^/};
    1 while $path =~ s{/(?!\.\.?/)[^/]+/\.\./}{/};
    $path =~ s{/\./}{/}g;
    return relative($top, $path);
  };
  open(my $deps, '-|', 'ninja', '-C', $build, '-t', 'deps') or die "ninja -t deps: $!\n";
  while (<$deps>) {
    chomp;
    if (my ($output) = /^(\S.*): #deps/) {
      # Every output's list ends the one before; only objects' lists name compiled files (a
      # precompiled header's list is the build's, not a file's).
      $object = $output =~ /\.o$/ ? $output : undef;
      $file = undef;
      $objects{$object} = [unity_members($build, $top, $object)] if defined $object;
      next;
    }
    next unless defined $object && /^\s+(\S.*)$/;
    my $path = $norm->($1);
    next unless $tracked->{$path};
    my $members = $objects{$object};
    if ($path =~ /\.(?:cpp|cc|cxx|c)$/ && (!@$members || grep { $_ eq $path } @$members)) {
      $file = $path;
      next;
    }
    push @includes, [target_of_object($object), $file, $path] if defined $file;
  }
  close $deps;
  return (\@includes, [sort keys %objects]);
}

# The objects of a set of targets that the build has compiled (their paths in the build folder).
sub objects_of {
  my ($build, $targets, @names) = @_;
  my @objects;
  for my $name (@names) {
    my $dir = "$build/$targets->{$name}{build_dir}/CMakeFiles/$name.dir";
    open(my $find, '-|', 'find', $dir, '-name', '*.o') or next;
    push @objects, map { chomp; $_ } <$find>;
  }
  return sort @objects;
}

# A registering function's own name: the library's verbs, not a past tense (Registered…).
my $verb = qr/^(?:pp|da|ra|ww)?(?:Register|Install)(?!ed(?![a-z]))\w*$/;
sub own_name {
  my ($demangled) = @_;
  my $name = $demangled;
  $name =~ s/\s*\[clone[^\]]*\]//g;
  1 while $name =~ s/\([^()]*\)(?:\s*const)?\s*$//;   # the parameters
  1 while $name =~ s/<[^<>]*>//g;                     # template arguments
  $name =~ s/.*:://;
  $name =~ s/.*\s//;  # the return type of a template's instance
  return $name;
}

sub is_member {
  my ($demangled) = @_;
  my $name = $demangled =~ s/\(anonymous namespace\):://gr;
  1 while $name =~ s/<[^<>]*>//g;
  $name =~ s/\(.*//s;
  return $name =~ /::/;
}

# Demangles many names in one call of c++filt, given them in a file: a child that wrote them
# would copy the reader's memory as it ends.
sub demangle {
  my @names = @_;
  return {} unless @names;
  require File::Temp;
  my $list = File::Temp->new;
  print $list "$_\n" for @names;
  close $list;
  open(my $out, '-|', "c++filt <'$list'") or die "c++filt: $!\n";
  chomp(my @lines = <$out>);
  close $out;
  return { map { $names[$_] => $lines[$_] } 0 .. $#names };
}

# Registration seen in the objects: [file, message]. A function registers when it reaches, through
# the calls and addresses its object holds (a lambda or local class of a function counting as the
# function's own), a function of the registering verbs. Breaches:
# - a file-scope dynamic initialiser that registers (an object's constructor, at load time);
# - a function that registers and keeps state across calls: a function-local static (a guarded
#   one, or a flag of any type, which leaves its own symbol), told from the next call by it;
# - a function that registers directly while it is neither a start-up routine nor named for
#   registering (Register…, Install…): a first call told by anything else, a registry lookup.
# Start-up routines (Initialize…Library, Finalize…Library) count their calls by design, and a call
# into one is not followed. $allowed holds registering functions whose calls are intended.
sub registrations {
  my ($build, $top, $allowed, $met, @objects) = @_;
  my (@found, %plain, %registering);
  # One object at a time: the calls of all of them would not fit in memory beside each other.
  for my $path (@objects) {
    my $object = read_object($path);
    my @names = grep { /^_Z.*(?:Register|Install)/ && !exists $plain{$_} }
        keys %{ $object->{undefined} }, keys %{ $object->{calls} };
    next unless @names || grep { /(?:Register|Install)/ } keys %{ $object->{undefined} }, keys %{ $object->{calls} };
    my $new = demangle(@names);
    for (keys %$new) {
      $plain{$_} = $new->{$_};
      # A library's registering functions are free functions; a class's Register… method keeps a
      # list of its own.
      my $name = own_name($new->{$_});
      # A meant registration is no registration: neither it nor what calls it is a breach.
      $met->{$name} = 1, $registering{$_} = 0 if $allowed->{$name};
      $registering{$_} //= 1 if $name =~ $verb && !is_member($new->{$_});
    }
    push @found, object_registrations($build, $top, $path, $object, \%registering, \%plain);
  }
  return @found;
}

# A start-up routine (a library's, or a program's Start…Program and Stop…Program), or a lambda or
# local function inside one.
sub is_startup { $_[0] =~ /(?:^_Z|Z)\d+(?:(?:Initialize|Finalize)\w*Library|(?:Start|Stop)\w*Program)[A-Z]?v/ }

# One object's functions and what each references through the relocations of its code (its debug
# information, most of the relocations, is not read): { calls => { function => [symbols] },
# statics => { name => 1 }, undefined => { name => 1 } }. Read from the ELF file itself: a
# disassembly took minutes over the build's objects. A reference to a local symbol is written
# against its section; what it reaches is the symbol there.
sub read_object {
  my ($path) = @_;
  my $data = slurp($path);
  return { calls => {}, statics => {}, undefined => {} }
      unless substr($data, 0, 6) eq "\x7fELF\x02\x01" && (index($data, 'Register') >= 0 || index($data, 'Install') >= 0);
  my ($shoff, $shnum) = (unpack('Q<', substr($data, 0x28, 8)), unpack('v', substr($data, 0x3C, 2)));
  my @sections;
  my $header = sub { [unpack('V V Q< Q< Q< Q< V V Q< Q<', substr($data, $shoff + 64 * $_[0], 64))] };
  my $first = $header->(0);
  $shnum = $first->[5] if $shnum == 0;  # more sections than the header's field holds
  push @sections, $header->($_) for 0 .. $shnum - 1;
  my ($symtab) = grep { $sections[$_][1] == 2 } 0 .. $#sections;
  my ($xindex) = grep { $sections[$_][1] == 18 } 0 .. $#sections;
  return { calls => {}, statics => {}, undefined => {} } unless defined $symtab;
  my ($strings_at) = $sections[$sections[$symtab][6]][4];
  my $string = sub { my $at = $_[0] + $_[1]; substr($data, $at, index($data, "\0", $at) - $at) };
  my (@symbols, %in_section, %statics, %undefined);
  my $count = $sections[$symtab][5] / 24;
  for my $i (0 .. $count - 1) {
    my ($name, $info, undef, $shndx, $value, $size) = unpack('V C C v Q< Q<', substr($data, $sections[$symtab][4] + 24 * $i, 24));
    $shndx = unpack('V', substr($data, $sections[$xindex][4] + 4 * $i, 4)) if $shndx == 0xffff && defined $xindex;
    my $type = $info & 0xf;
    my $text = $string->($strings_at, $name);
    # What a reference to it may lead to: a symbol of this object, or a registering name.
    $symbols[$i] = [$text, $type, $shndx] if $shndx != 0 && $shndx < 0xff00 || $text =~ /Register|Install/;
    if ($shndx == 0) { $undefined{$text} = 1 if $text ne ''; next }
    next if $shndx >= 0xff00;
    push @{ $in_section{$shndx} }, [$value, $size, $text] if ($type == 1 || $type == 2) && $text ne '';
    $statics{$text} = 1 if $type == 1 && $text =~ /^_Z(?:GV)?Z/;
  }
  @$_ = sort { $a->[0] <=> $b->[0] } @$_ for values %in_section;
  # A section holding no symbol of ours (strings, tables) leads nowhere.
  $_ && $_->[1] == 3 && !$in_section{$_->[2]} and undef $_ for @symbols;
  my %calls;
  for my $rela (grep { $sections[$_][1] == 4 } 0 .. $#sections) {
    my $target = $sections[$rela][7];
    next unless $target < @sections && $sections[$target][2] & 0x4;  # code only
    my ($at, $size) = @{ $sections[$rela] }[4, 5];
    my @entries = unpack('(Q< Q< q<)*', substr($data, $at, $size));
    for (my $i = 0; $i < @entries; $i += 3) {
      my ($where, $info, $addend) = @entries[$i .. $i + 2];
      my $symbol = $symbols[$info >> 32] // next;
      my $function = symbol_at($in_section{$target}, $where) // next;
      if ($symbol->[1] == 3) {
        # A section and an offset: a PC-relative field counts from the instruction's end, up to
        # four bytes of immediate after it.
        my $type = $info & 0xffffffff;
        my $from = $type == 2 || $type == 4 ? $addend + 4 : $addend;
        my %hit;
        for my $try ($from .. $from + ($type == 2 ? 4 : 0)) {
          my $hit = symbol_at($in_section{$symbol->[2]}, $try);
          $hit{$hit} = 1 if defined $hit;
        }
        push @{ $calls{$function} }, keys %hit;
      } elsif ($symbol->[0] ne '') {
        push @{ $calls{$function} }, $symbol->[0];
      }
    }
  }
  $calls{$_->[2]} //= [] for map { @$_ } values %in_section;
  return { calls => \%calls, statics => \%statics, undefined => \%undefined };
}

# The breaches of one object. The file of a breach is the object's source, or in a unity batch
# the member that writes the function's name most fully.
sub object_registrations {
  my ($build, $top, $path, $read, $registering, $plain) = @_;
  my @found = breaches($read, $registering, $plain);
  return () unless @found;
  my $object = relative($build, $path);
  my @members = unity_members($build, $top, $object);
  @members = ($object =~ m{^(.*?)/?CMakeFiles/[^/]+\.dir/(.*)\.o$} ? ($1 eq '' ? $2 : "$1/$2") : ()) unless @members;
  my %text;
  for (@found) {
    my ($name, $what) = @$_;
    # Class::Function before a Function of any class.
    my @parts = split /::/, $name;
    my $file;
    while (@parts && !defined $file) {
      my $written = join '::', @parts;
      shift @parts;
      ($file) = grep { ($text{$_} //= eval { slurp("$top/$_") } // '') =~ /\b\Q$written\E\b/ } @members;
    }
    $_ = [$file // $object, $what];
  }
  return @found;
}

# The symbol of a section's sorted list that holds an offset, by halves.
sub symbol_at {
  my ($symbols, $at) = @_;
  return undef unless $symbols && @$symbols;
  my ($low, $high) = (0, $#$symbols);
  while ($low < $high) {
    my $middle = int(($low + $high + 1) / 2);
    if ($symbols->[$middle][0] <= $at) { $low = $middle } else { $high = $middle - 1 }
  }
  my $symbol = $symbols->[$low];
  return $symbol->[0] <= $at && $at < $symbol->[0] + $symbol->[1] ? $symbol->[2] : undef;
}

# The object's functions sorted, each with the one before it in that order that is its longest
# proper prefix among them (-1 when none): a name's prefixes among the functions are then its chain
# of those, found in one pass without building and hashing the text up to every E of every name,
# which took time by the square of a long template name's length.
sub prefix_index {
  my ($calls) = @_;
  my @names = sort keys %$calls;
  my (@parent, @chain);
  for my $i (0 .. $#names) {
    pop @chain while @chain && rindex($names[$i], $names[$chain[-1]], 0) != 0;
    push @parent, @chain ? $chain[-1] : -1;
    push @chain, $i;
  }
  return { names => \@names, parent => \@parent };
}

# The shortest function that $text holds as _Z<text from $from up to an E>, or undef. $last is the
# index of the last function not after _Z<text from $from> in sorted order, when known: every
# function that prefixes that text stands in its chain.
sub outer_at {
  my ($index, $text, $from, $last) = @_;
  my ($names, $parent) = @$index{qw(names parent)};
  my $query = '_Z' . substr($text, $from);
  if (!defined $last) {
    my ($low, $high) = (0, scalar @$names);
    while ($low < $high) {
      my $middle = ($low + $high) >> 1;
      if ($names->[$middle] le $query) { $low = $middle + 1 } else { $high = $middle }
    }
    $last = $low - 1;
  }
  my $found;
  for (my $i = $last; $i >= 0; $i = $parent->[$i]) {
    my $name = $names->[$i];
    $found = $name if length $name < length $query && substr($query, length $name, 1) eq 'E'
        && rindex($query, $name, 0) == 0;
  }
  return $found;
}

sub breaches {
  my ($read, $registering, $plain) = @_;
  my %calls = %{ $read->{calls} };
  my $index = prefix_index(\%calls);
  # A function's own entities (lambdas, local classes, statics) carry its name, Z<name>E, and so
  # does a template made for one of them (std::call_once's for a lambda): they are the function's.
  my %own;
  my $names = $index->{names};
  for my $i (0 .. $#$names) {
    my $name = $names->[$i];
    my $from = 1;
    while (($from = index($name, 'Z', $from)) >= 0) {
      ++$from;
      # Past its own _Z a name is its own text, so it is the last function not after it.
      my $outer = outer_at($index, $name, $from, $from == 2 && substr($name, 0, 1) eq '_' ? $i : undef);
      if (defined $outer) { $own{$name} = $outer; last }
    }
  }
  my $owner = sub { my $name = $_[0]; $name = $own{$name} while exists $own{$name}; $name };
  my %merged;
  push @{ $merged{$owner->($_)} }, @{ $calls{$_} } for keys %calls;
  my %state_of;
  for my $static (keys %{ $read->{statics} }) {
    next unless $static =~ /^_Z(?:GV)?Z([^E].*)$/;
    my $outer = outer_at($index, $static, length($static) - length($1));
    $state_of{$owner->($outer)} //= $static if defined $outer;
  }
  # What each function reaches of the registering ones, found backwards from them in one pass
  # (a start-up routine passes nothing on).
  my (%callers, %via, @pending);
  for my $name (keys %merged) {
    for my $callee (map { $owner->($_) } @{ $merged{$name} }) {
      push @{ $callers{$callee} }, $name;
      if ($registering->{$callee} && !exists $via{$name} && !is_startup($name) && !defined $registering->{$name}) {
        $via{$name} = $callee;
        push @pending, $name;
      }
    }
  }
  while (defined(my $name = shift @pending)) {
    for my $caller (@{ $callers{$name} // [] }) {
      next if exists $via{$caller} || is_startup($caller) || defined $registering->{$caller};
      $via{$caller} = $via{$name};
      push @pending, $caller;
    }
  }
  my %plain = (%$plain, %{ demangle(grep { !exists $plain->{$_} } keys %via, values %via) });
  my $say = sub {
    my $n = $plain{$_[0]} // $_[0];
    $n =~ s/\(anonymous namespace\):://g;
    1 while $n =~ s/<[^<>]*>//g;  # template arguments, which may hold parameter lists
    $n =~ s/\(.*//s;
    $n =~ s/^.*\s//;  # a template instance's return type
    $n;
  };
  my @found;
  for my $name (sort keys %merged) {
    next if is_startup($name) || defined $registering->{$name};
    my $via = $via{$name} // next;
    if ($name =~ /^(?:_GLOBAL__sub_I_|__cxx_global_var_init)/) {
      push @found, [$say->($via), "a file-scope object's initialiser registers (reaches " . $say->($via) . ") at load time"];
    } elsif ($state_of{$name}) {
      my $static = $state_of{$name} =~ /E(\d+)(\w+)$/ ? substr($2, 0, $1) : $state_of{$name};
      push @found, [$say->($name), $say->($name) . " registers at its first call (reaches " . $say->($via)
          . "), told from the next by its static $static"];
    } elsif ($say->($name) !~ /(?:^|::)(?:pp|da|ra|ww)?(?:Register|Install)\w*$/
             && (my ($direct) = grep { $registering->{$owner->($_)} } @{ $merged{$name} })) {
      push @found, [$say->($name), $say->($name) . " registers (calls " . $say->($direct) . ") outside a start-up "
          . "routine and a function named for registering"];
    }
  }
  return @found;
}

1;
