// Running a script once, or once per input file of a batch.
#pragma once

#include <string>
#include <vector>

#include "options.h"
#include "script.h"

namespace pixavon::runner {

// The variables a batch run gives every script.
inline const char* const kBatchVariables[] = {"InputFile", "OutputFile", "InputName"};

std::string OutputPathFor(const Options& o, const std::string& input);

// Runs the script on one input (or with no input when `input` is empty).
int RunOne(const Options& o, const std::vector<script::Stmt>& script, const std::string& input);

// Every input on a fresh object in one of o.jobs worker processes kept for
// the batch; an input that brings its worker down fails alone.
int RunBatch(const Options& o, const std::vector<script::Stmt>& script);

// Refuses a batch in which an input would be written over, or two inputs
// would write the same OutputFile.
bool CheckOutputs(const Options& o);

}  // namespace pixavon::runner
