/*
 * Turns the runner's command line into an Options record and then loads the script text.
 * ParseArguments walks the arguments with getopt_long in the mode that hands back plain arguments
 * in order. The first plain argument becomes the script path and the rest become inputs. It stops
 * early with an exit status for help, version, members, policy or a bad option, so arguments after
 * those are never examined. ReadScript runs after it and fills o.lines from the file or standard
 * input only when no -e lines were given.
 */
#include "options.h"

#include <getopt.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>

#include "pixavon/pixavon.h"
#include "script.h"

namespace pixavon::runner {

namespace {

const char* kHelp =
    "usage: pixavon [OPTIONS] SCRIPT [FILE...]\n"
    "       pixavon [OPTIONS] -e LINE [-e LINE ...] [-- FILE...]\n"
    "       pixavon --members | --help | --version\n"
    "       pixavon --policy\n"
    "       pixavon serve [OPTIONS]      the image service (pixavon-serve --help)\n"
    "\n"
    "Runs a script of member calls on one Pixavon Imaging object, one statement a line.\n"
    "SCRIPT is a file, or - to read the script from standard input.\n"
    "  LoadFromFile \"in.jpg\"         call a member (an empty position leaves an optional argument out)\n"
    "  Resize 800, 600, \"Fit\"\n"
    "  JPEGQuality = 90              set a property\n"
    "  data = SaveToStream(3)        keep a result in a variable\n"
    "  LoadFromStream data           pass it on\n"
    "  Print Width, Height           print values (byte arrays print as their length)\n"
    "  WriteFile \"out.png\", data     write a byte array; ReadFile(\"in.png\") reads one\n"
    "  Print Len(text)               the length of a text or byte array\n"
    "  Draft 800, 600                the next load decodes a JPEG at 1/2, 1/4 or 1/8 of its size, the smallest\n"
    "                                that is still at least 800 x 600 (0: any); faster, pixels differ slightly\n"
    "  AutoOrient                    turn and mirror the image upright as its EXIF orientation says (tag set to 1)\n"
    "  MakeFolder \"out/thumbs\"       make a folder (and its parents) when it is missing\n"
    "  Param width = 800, 1, 4000    an argument with a default and bounds (the service's query sets it)\n"
    "  LoadInput                     load this run's input (a batch's FILE, the service's request)\n"
    "  ' comment\n"
    "Literals: 12, -3, &HFF8800, 1.5, \"text\" (\"\" for a quote), True, False.\n"
    "\n"
    "Batches: with FILE arguments the script runs once per file, on a fresh object, with the variables\n"
    "  InputFile    the file's path as given\n"
    "  InputName    its name without folder\n"
    "  OutputFile   OUTDIR/NAME: the input's name with its extension replaced by --output-ext\n"
    "e.g. a script of LoadFromFile InputFile / Resize 800, 600, \"Fit\" / SaveToFile OutputFile.\n"
    "\n"
    "Options (a value may follow as the next argument or after =, e.g. --jobs 2, --jobs=2, -j2):\n"
    "  --strict              stop (that input) at the first member that answers False\n"
    "  -j, --jobs N          run up to N inputs at a time, each in its own process (default 1)\n"
    "  --output-dir DIR      the folder of OutputFile (default pixavon-out; made when missing)\n"
    "  --output-ext .EXT     the extension of OutputFile (default: the input's own)\n"
    "  --formats extended    also load and save WebP, AVIF, HEIC, JPEG 2000, OpenEXR, JPEG XR and read camera RAW\n"
    "                        (as PIXAVON_FORMATS=extended does; --formats default: only the usual table)\n"
    "  --frames all          run the script on every frame of an animated GIF input: LoadFromFile InputFile takes\n"
    "                        the frame, SaveToFile OutputFile keeps it, and the frames are written to OutputFile\n"
    "                        as one animated GIF (--frames first, the default: the first frame only)\n"
    "  --members             list DISPID, name, kind and parameters (? marks optional ones)\n"
    "  --version             print the version\n"
    "  --policy              print the resource and network policy in force (PIXAVON_POLICY and friends)\n"
    "Without --strict a member that answers False is reported (line, member, reason) and the run goes on.\n"
    "A batch shows a progress line when standard error is a terminal and names every input that failed.\n"
    "A write past the file size limit (ulimit -f) fails as a write does: reported, no temporary file left.\n"
    "Exit status: 0 done, 1 a member failed (in any input), 2 the script or the command line is wrong\n"
    "(nothing was run).\n";

// Every command-line error goes through here, so each one prints a single reason and a pointer to
// --help and yields exit status 2, the same status main uses for a script that does not check.
int Usage(const std::string& problem) {
  std::fprintf(stderr, "pixavon: %s\n(pixavon --help explains the command line)\n", problem.c_str());
  return 2;
}

// Prints one tab-separated row per member: DISPID, name, a kind label picked from kinds by
// position r.kind, and the parameter names. The ? suffix is added to optional parameters of
// methods only; property rows never get it.
void PrintMembers() {
  static const char* kinds[] = {"method", "get", "get/put"};
  for (const script::MemberRow& r : script::Rows()) {
    std::string params;
    for (size_t i = 0; i < r.params.size(); ++i) {
      if (i) params += ", ";
      params += r.params[i].first;
      if (r.kind == PX_KIND_METHOD && r.params[i].second == PX_PARAM_OPTIONAL) params += "?";
    }
    std::printf("%d\t%s\t%s\t%s\n", r.dispid, r.name.c_str(), kinds[r.kind], params.c_str());
  }
}

// Codes for options without a short letter start at 256 so they cannot collide with any character
// getopt_long returns; each later enumerator counts up from there.
enum LongOnly { kStrict = 256, kOutputDir, kOutputExt, kFormats, kMembers, kVersion, kPolicy, kFrames };

// The val of each entry is what getopt_long returns for it, and OptionName searches this table by
// that value; the all-null entry ends the table as getopt_long requires.
const option kLongOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {"members", no_argument, nullptr, kMembers},
    {"policy", no_argument, nullptr, kPolicy},
    {"strict", no_argument, nullptr, kStrict},
    {"jobs", required_argument, nullptr, 'j'},
    {"output-dir", required_argument, nullptr, kOutputDir},
    {"output-ext", required_argument, nullptr, kOutputExt},
    {"formats", required_argument, nullptr, kFormats},
    {"frames", required_argument, nullptr, kFrames},
    {nullptr, 0, nullptr, 0},
};

// Turns a getopt code back into the spelling a user types: a code found in kLongOptions gives its
// long form, so 'j' gives --jobs and kStrict gives --strict, while 'e', which has no long entry,
// gives -e.
std::string OptionName(int code) {
  for (const option& o : kLongOptions)
    if (o.name && o.val == code) return std::string("--") + o.name;
  return std::string("-") + char(code);
}

}  // namespace

int ParseArguments(int argc, char** argv, Options& o) {
  // The first plain argument is the script unless -e lines came first; every later plain argument,
  // and every one after an -e, is an input file.
  auto positional = [&](const std::string& a) {  // the script, then the inputs
    if (!o.haveLines && o.scriptPath.empty())
      o.scriptPath = a;
    else
      o.inputs.push_back(a);
  };
  // getopt keeps global state, so optind is reset to start from argv[1], and opterr is cleared so
  // that errors are reported only in this function's own words.
  opterr = 0;
  optind = 1;
  // "-": arguments that are not options come back in order (code 1), so that
  // "-e" after a script file is told apart; ":": a missing value is reported.
  int c;
  while ((c = getopt_long(argc, argv, "-:he:j:", kLongOptions, nullptr)) != -1) {
    switch (c) {
      case 1: positional(optarg); break;
      case 'h': std::fputs(kHelp, stdout); return 0;
      case kVersion: std::printf("pixavon %s\n", pxVersion()); return 0;
      case kMembers: PrintMembers(); return 0;
      case kPolicy: {
        // The buffer size comes from a first call with no buffer; clamping a negative answer to
        // zero and adding one keeps the vector non-empty and leaves room for a terminating null
        // before the second call fills it.
        std::vector<char> text(size_t(std::max(pxGetOption("policy_in_force", nullptr, 0), 0)) + 1);
        pxGetOption("policy_in_force", text.data(), uint32_t(text.size()));
        std::fputs(text.data(), stdout);
        // A policy that does not read in full is no policy: every call refuses.
        if (std::strstr(text.data(), "# error: ")) {
          std::fputs("pixavon: the policy does not read; every call will fail\n", stderr);
          return 2;
        }
        return 0;
      }
      case kStrict: o.strict = true; break;
      case 'e':
        // -e after a script path is refused, but a plain argument after -e is taken as an input
        // because haveLines is already set.
        if (!o.scriptPath.empty()) return Usage("-e and a script file cannot be mixed");
        o.lines.push_back(optarg);
        o.haveLines = true;
        break;
      case 'j': {
        char* end = nullptr;
        long jobs = std::strtol(optarg, &end, 10);
        // The whole value must be digits: an empty value, trailing text such as 2x, or a number
        // outside 1 to 256 is refused.
        if (!*optarg || *end || jobs < 1 || jobs > 256) return Usage("--jobs needs a number from 1 to 256");
        o.jobs = unsigned(jobs);
        break;
      }
      case kOutputDir:
        if (!*optarg) return Usage("--output-dir needs a folder");
        o.outputDir = optarg;
        break;
      case kOutputExt: {
        std::string ext = optarg;
        // A missing leading dot is added, so png and .png both give .png; an empty value stays
        // empty but still marks the extension as set.
        o.outputExt = ext.empty() || ext[0] == '.' ? ext : "." + ext;
        break;
      }
      case kFormats: {
        // Process-wide, set before the script runs, so that every load sees it
        // (the processes of a batch inherit it). "default" switches off what
        // PIXAVON_FORMATS switched on.
        std::string v = optarg;
        // pxSetOption is reached only for the two accepted words, and a refusal from it is
        // reported with the same message as a wrong word.
        if ((v != "extended" && v != "default") || pxSetOption("formats", v.c_str()) != PX_S_OK)
          return Usage("--formats takes extended or default");
        break;
      }
      case kFrames: {
        const std::string v = optarg;
        if (v != "all" && v != "first") return Usage("--frames takes all or first");
        o.allFrames = v == "all";
        break;
      }
      // With ':' leading the option string, a missing value comes back as ':' with optopt holding
      // the option's code, so known options get a tailored message and any other gets one built by
      // OptionName.
      case ':': {
        switch (optopt) {
          case 'e': return Usage("-e needs a line");
          case 'j': return Usage("--jobs needs a number from 1 to 256");
          case kOutputDir: return Usage("--output-dir needs a folder");
          case kOutputExt: return Usage("--output-ext needs an extension such as .png");
          case kFormats: return Usage("--formats takes extended or default");
          case kFrames: return Usage("--frames takes all or first");
          default: return Usage(OptionName(optopt) + " needs a value");
        }
      }
      default: {
        // argv[optind - 1] is the argument last read. When optopt holds an unknown short letter
        // and that argument is neither two characters long nor a long option, the message names
        // the single letter, e.g. -z instead of the whole cluster.
        std::string a = optind > 0 && optind <= argc ? argv[optind - 1] : "?";
        if (optopt && a.size() > 2 && a[1] != '-') a = std::string("-") + char(optopt);
        return Usage("unknown option " + a);
      }
    }
  }
  // In this getopt mode the loop stops only at the end or at --, so anything left from optind on
  // came after -- and is positional, e.g. -e LINE -- a.jpg b.jpg.
  for (int i = optind; i < argc; ++i) positional(argv[i]);  // after "--"
  // Without a script path or any -e line, the full help goes to standard error with status 2.
  if (!o.haveLines && o.scriptPath.empty()) {
    std::fputs(kHelp, stderr);
    return 2;
  }
  // -1 tells main to go on; every other return is an exit status.
  return -1;
}

// Lines are kept as read, with comments and any carriage return; ParseScript trims them and counts
// blank lines, so error line numbers match the file.
bool ReadScript(Options& o) {
  if (o.haveLines) return true;
  std::ifstream file;
  std::istream* in = &std::cin;
  if (o.scriptPath != "-") {
    file.open(o.scriptPath);
    if (!file) {
      std::fprintf(stderr, "pixavon: cannot read %s\n", o.scriptPath.c_str());
      return false;
    }
    in = &file;
  }
  std::string line;
  while (std::getline(*in, line)) o.lines.push_back(line);
  return true;
}

}  // namespace pixavon::runner
