// Builds the sample company's database folder from the readable text in the repository:
// schema.txt for the tables, data/NAME.csv for their rows, files/ for the files a company
// keeps beside its tables (copied as they are) and workbooks/NAME.csv for the workbooks it
// keeps (written as NAME.xlsx). The result depends on the text
// alone, so two builds hold the same rows in the same order.
#pragma once

#include <string>
#include <vector>

#include "tools/samplegen/GeneratedPay.h"
#include "tools/samplegen/SampleSchema.h"

// The tables of the schema in sourceFolder (schema.txt).
std::vector<SampleTable> ReadSampleSchema(const std::string& sourceFolder);

// Builds the folder afresh: the tables are made in a sibling work folder that replaces
// targetFolder only when every table and row has been written, so a failed build leaves the
// previous folder as it was. Raises Exception with the file, line or engine message on failure.
// With a size, the generated rows of GeneratedPayRows are added to the text's own.
void BuildSampleCompany(const std::string& sourceFolder, const std::string& targetFolder, const SampleSize& size = {});

// A company folder like BuildSampleCompany(sourceFolder, targetFolder) makes, from a folder it
// built before out of the same schema: baseFolder is copied and only the named tables are made
// again from sourceFolder's text. Far cheaper than a whole build when a few tables differ; as
// safe, since the copy replaces targetFolder only when every named table has been written.
void BuildSampleVariant(const std::string& baseFolder, const std::string& sourceFolder, const std::string& targetFolder,
                        const std::vector<std::string>& tables);
