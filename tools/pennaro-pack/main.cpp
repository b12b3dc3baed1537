// pennaro-pack: builds the shipped update file, makes firmware images for
// demos and tests, and lists the firmware information records in a file.
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "image_maker.h"
#include "record_fields.h"
#include "record_list.h"
#include "shipped_file.h"

namespace {

const char PackHelp[] =
    "Usage: pennaro-pack --exe PENNARO.EXE --image IMAGE --name NAME --output FILE\n"
    "       pennaro-pack make-image ...   (pennaro-pack make-image --help)\n"
    "       pennaro-pack list ...         (pennaro-pack list --help)\n"
    "\n"
    "Builds the shipped update file: the program's executable, then the 23-byte\n"
    "Place_Offset record directly behind its load image, then the firmware image.\n"
    "\n"
    "  --exe FILE     the program as linked: an MZ executable without appended data\n"
    "  --image FILE   the firmware image; it must hold a valid firmware information\n"
    "                 record (\"$CN1368$\", 64 bytes, 8-bit sum 0)\n"
    "  --name NAME    Place_Offset.ImageName: a DOS base name of 1 to 8 characters\n"
    "                 (letters, digits, ! # $ % & ' ( ) - @ ^ _ ` { } ~); the program\n"
    "                 copies itself to \\NAME.exe when it does not lie in a root directory\n"
    "  --output FILE  the shipped file; it appears only when everything succeeded\n"
    "\n"
    "Place_Offset.Value is the offset of the firmware image in the shipped file\n"
    "(the size of the load image + 23); the firmware's update facility reads the\n"
    "image there. The tool prints the sizes, the offsets and the image's model,\n"
    "version, date and minimum version. Exit code 0 on success, 1 on any error.\n";

const char MakeImageHelp[] =
    "Usage: pennaro-pack make-image --output FILE --size BYTES --model TEXT --version VERSION\n"
    "                               --date YYYY/MM/DD --min-version M.NN\n"
    "                               [--record-offset OFFSET] [--fill erased|zero|noise] [--seed N]\n"
    "\n"
    "Makes a firmware image of BYTES bytes holding one firmware information record.\n"
    "\n"
    "  --size BYTES           decimal or 0x hexadecimal, K or M suffix allowed (16M)\n"
    "  --model TEXT           1 to 32 printable characters\n"
    "  --version VERSION      phase letter, major, '.', two-digit minor, optional\n"
    "                         revision letter: P2.05, P2.05B\n"
    "  --date YYYY/MM/DD      the firmware's date\n"
    "  --min-version M.NN     the oldest image version the firmware accepts: 2.00\n"
    "  --record-offset OFFSET where the record lies; default: at the end of the image\n"
    "  --fill KIND            erased (FFh, default), zero, or noise: pseudo-random\n"
    "                         bytes without a \"$\" followed by \"C\"\n"
    "  --seed N               seed of the noise (default 1)\n";

const char ListHelp[] =
    "Usage: pennaro-pack list FILE [--base ADDRESS]\n"
    "\n"
    "Prints every firmware information record (\"$CN1368$\") in FILE, a firmware\n"
    "image, a shipped file or a memory dump: its address, whether its 8-bit sum is\n"
    "valid, its model, version, date and minimum version. ADDRESS is the address\n"
    "of the file's first byte (0xE0000 for a dump of E0000h-FFFFFh; default 0).\n";

bool isHelp(const std::string& a) { return a == "--help" || a == "-h"; }

// --key value pairs; false with a message for anything else.
bool parseOptions(const std::vector<std::string>& args, size_t from, const std::vector<std::string>& known,
                  std::map<std::string, std::string>& values, std::vector<std::string>& positional,
                  std::string& error) {
  for (size_t i = from; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.rfind("--", 0) != 0) {
      positional.push_back(a);
      continue;
    }
    bool isKnown = false;
    for (const std::string& k : known) isKnown |= k == a;
    if (!isKnown) {
      error = "unknown option " + a;
      return false;
    }
    if (i + 1 >= args.size()) {
      error = a + " needs a value";
      return false;
    }
    values[a] = args[++i];
  }
  return true;
}

bool require(const std::map<std::string, std::string>& values, const std::vector<std::string>& keys,
             std::string& error) {
  for (const std::string& k : keys) {
    if (!values.count(k)) {
      error = k + " is missing";
      return false;
    }
  }
  return true;
}

int usageError(const std::string& command, const std::string& error) {
  std::cerr << command << ": " << error << " (see " << command << " --help)\n";
  return 1;
}

int runPack(const std::vector<std::string>& args) {
  std::map<std::string, std::string> v;
  std::vector<std::string> positional;
  std::string error;
  if (!parseOptions(args, 1, {"--exe", "--image", "--name", "--output"}, v, positional, error) ||
      !require(v, {"--exe", "--image", "--name", "--output"}, error))
    return usageError("pennaro-pack", error);
  if (!positional.empty()) return usageError("pennaro-pack", "unexpected argument " + positional[0]);
  return pack::packShippedFile({v["--exe"], v["--image"], v["--name"], v["--output"]}, std::cout, std::cerr);
}

int runMakeImage(const std::vector<std::string>& args) {
  const std::string command = "pennaro-pack make-image";
  std::map<std::string, std::string> v;
  std::vector<std::string> positional;
  std::string error;
  if (!parseOptions(args, 2,
                    {"--output", "--size", "--model", "--version", "--date", "--min-version",
                     "--record-offset", "--fill", "--seed"},
                    v, positional, error) ||
      !require(v, {"--output", "--size", "--model", "--version", "--date", "--min-version"}, error))
    return usageError(command, error);
  if (!positional.empty()) return usageError(command, "unexpected argument " + positional[0]);
  pack::ImageOptions o;
  o.output = v["--output"];
  o.fields = {v["--model"], v["--version"], v["--date"], v["--min-version"]};
  if (!pack::parseCount(v["--size"], o.size)) return usageError(command, "--size " + v["--size"] + ": not a count");
  if (v.count("--record-offset")) {
    uint64_t at;
    if (!pack::parseCount(v["--record-offset"], at))
      return usageError(command, "--record-offset " + v["--record-offset"] + ": not an offset");
    o.recordOffset = at;
  }
  if (v.count("--fill")) {
    const std::string& f = v["--fill"];
    if (f == "erased") o.fill = pack::Fill::Erased;
    else if (f == "zero") o.fill = pack::Fill::Zero;
    else if (f == "noise") o.fill = pack::Fill::Noise;
    else return usageError(command, "--fill " + f + ": erased, zero or noise");
  }
  if (v.count("--seed")) {
    uint64_t seed;
    if (!pack::parseCount(v["--seed"], seed) || seed > 0xFFFFFFFFull)
      return usageError(command, "--seed " + v["--seed"] + ": a 32-bit number");
    o.seed = static_cast<uint32_t>(seed);
  }
  return pack::makeImage(o, std::cout, std::cerr);
}

int runList(const std::vector<std::string>& args) {
  const std::string command = "pennaro-pack list";
  std::map<std::string, std::string> v;
  std::vector<std::string> positional;
  std::string error;
  if (!parseOptions(args, 2, {"--base"}, v, positional, error)) return usageError(command, error);
  if (positional.size() != 1) return usageError(command, "give one file");
  uint64_t base = 0;
  if (v.count("--base") && (!pack::parseCount(v["--base"], base) || base > 0xFFFFFFFFull))
    return usageError(command, "--base " + v["--base"] + ": a 32-bit address");
  return pack::listRecords(positional[0], static_cast<uint32_t>(base), std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  std::string sub = args.size() > 1 ? args[1] : "";
  bool help = false;
  for (size_t i = 1; i < args.size(); ++i) help |= isHelp(args[i]);
  if (sub == "make-image") {
    if (help) return std::cout << MakeImageHelp, 0;
    return runMakeImage(args);
  }
  if (sub == "list") {
    if (help) return std::cout << ListHelp, 0;
    return runList(args);
  }
  if (help) return std::cout << PackHelp, 0;
  if (args.size() == 1) {
    std::cerr << PackHelp;
    return 1;
  }
  return runPack(args);
}
