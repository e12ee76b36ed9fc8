// Company database folders for the payroll tests, built from the sample company's text in
// a temporary folder; a variant replaces the rows of some tables.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "app/tests/KilledChild.h"
#include "controls/composite/CompositeStartup.h"
#include "tools/samplegen/SampleCompany.h"

class SampleFolders {
 public:
  SampleFolders() {
    // A child that is killed cleans nothing up: its folders go inside the one its parent gave
    // it, which the parent's clean-up removes.
    const char* parentFolder = killedchild::ChildFolder();
    std::string pattern = parentFolder ? std::string(parentFolder) + "/.child-XXXXXX" : "/tmp/payroll-startup-XXXXXX";
    root_ = mkdtemp(pattern.data());
  }
  ~SampleFolders() { std::filesystem::remove_all(root_); }
  SampleFolders(const SampleFolders&) = delete;
  SampleFolders& operator=(const SampleFolders&) = delete;

  // The sample company as the repository describes it.
  std::string Sample() { return Build("sample"); }
  // The sample company with these PAYPARA1 rows (CSV lines after the header).
  std::string WithParameters(const std::string& name, const std::string& rows) {
    return Build(name, {{"PAYPARA1", "YEAR,COMPANY,G_DATEFORMAT\n" + rows}});
  }
  // The sample company with the rows of these tables replaced: table name -> CSV text,
  // header line included.
  std::string WithTables(const std::string& name, const std::map<std::string, std::string>& tables) {
    return Build(name, tables);
  }
  // The sample company with these rows, and `schemaLine` replaced by `replacement` in the
  // schema text.
  std::string WithSchemaChange(const std::string& name, const std::string& schemaLine, const std::string& replacement,
                               const std::map<std::string, std::string>& tables = {}) {
    return Build(name, tables, {schemaLine, replacement});
  }
  // An existing folder that holds no tables.
  std::string Empty() {
    std::filesystem::create_directories(root_ + "/empty");
    return root_ + "/empty";
  }
  std::string Missing() const { return root_ + "/no-such-folder"; }

 private:
  std::string Build(const std::string& name, const std::map<std::string, std::string>& tables = {},
                    const std::pair<std::string, std::string>& schemaChange = {}) {
    const std::string target = root_ + "/" + name;
    if (std::filesystem::exists(target)) return target;
    std::string source = KOVAR_SAMPLE_SOURCE;
    if (!tables.empty() || !schemaChange.first.empty()) {
      source = root_ + "/" + name + "-source";
      std::filesystem::copy(KOVAR_SAMPLE_SOURCE, source, std::filesystem::copy_options::recursive);
      for (const auto& [table, csv] : tables)
        std::ofstream(source + "/data/" + table + ".csv", std::ios::trunc) << csv;
      if (!schemaChange.first.empty()) {
        std::ifstream in(source + "/schema.txt");
        std::string schema((std::istreambuf_iterator<char>(in)), {});
        const std::size_t at = schema.find(schemaChange.first);
        EXPECT_NE(at, std::string::npos) << schemaChange.first;
        if (at != std::string::npos) schema.replace(at, schemaChange.first.size(), schemaChange.second);
        std::ofstream(source + "/schema.txt", std::ios::trunc) << schema;
      }
    }
    if (schemaChange.first.empty()) {
      // Only the replaced tables are made again; the others are copied from one untouched build.
      std::vector<std::string> names;
      for (const auto& entry : tables) names.push_back(entry.first);
      BuildSampleVariant(Base(), source, target, names);
    } else {
      BuildSampleCompany(source, target);
    }
    return target;
  }

  // The whole build the other folders are copied from, made once per process; no test is given
  // it, so none changes it.
  static const std::string& Base() {
    struct Holder {
      Holder() {
        char pattern[] = "/tmp/payroll-base-XXXXXX";
        if (!mkdtemp(pattern)) throw std::runtime_error("no temporary folder for the sample company");
        root = pattern;
        BuildSampleCompany(KOVAR_SAMPLE_SOURCE, root + "/base");
      }
      ~Holder() { std::filesystem::remove_all(root); }
      std::string root;
    };
    static const Holder holder;
    static const std::string folder = holder.root + "/base";
    return folder;
  }

  std::string root_;
};

// A test suite that builds its company folders in one temporary folder for the whole suite.
class SampleFoldersSuite : public ::testing::Test {
 protected:
  // The journal's forms hold the composite controls, whose classes the library's start-up
  // registers (once; later calls do nothing).
  static void SetUpTestSuite() {
    InitializeCompositeLibrary();
    folders = new SampleFolders;
  }
  static void TearDownTestSuite() {
    delete folders;
    folders = nullptr;
  }

  static inline SampleFolders* folders = nullptr;
};
