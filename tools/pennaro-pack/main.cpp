// pennaro-pack: builds the shipped update file, makes firmware images for
// demos and tests, lists the firmware information records in a file, and
// verifies a shipped file as the program and the firmware will see it.
//
// Exit codes: 0 success; 1 an input refused, a check failed or the output
// not written; 2 a usage error (tool::UsageError).
#include <iostream>
#include <string>

#include "image_maker.h"
#include "record_fields.h"
#include "record_list.h"
#include "shipped_file.h"
#include "tools/common/command_line.h"
#include "verify.h"

namespace {

const char PackFooter[] =
    "Without a subcommand, pennaro-pack builds the shipped update file: the\n"
    "program's executable, then the 23-byte Place_Offset record directly behind\n"
    "its load image, then the firmware image.\n"
    "Place_Offset.Value is the offset of the firmware image in the shipped file\n"
    "(the executable's size as its MZ header declares it, header and load image,\n"
    "+ 23); the firmware's update facility reads the image there. The tool prints\n"
    "the sizes, the offsets and the image's model, version, date and minimum\n"
    "version. The output appears only when everything succeeded.\n"
    "\n"
    "Exit codes: 0 success; 1 an input refused, a check failed or the output not\n"
    "written; 2 a usage error.\n";

const char MakeImageFooter[] =
    "--size and --record-offset take decimal or 0x hexadecimal, with a K, M or G\n"
    "suffix (16M). --fill noise gives pseudo-random bytes without a \"$\"\n"
    "followed by \"C\", so the program's scan meets nothing that hides the record.\n";

const char ListFooter[] =
    "Prints every firmware information record (\"$CN1368$\") in FILE, a firmware\n"
    "image, a shipped file or a memory dump: its address, whether its 8-bit sum\n"
    "is valid, its model, version, date and minimum version. In a shipped file,\n"
    "the program's own load image is shown as such (it holds the marker texts the\n"
    "program compares with), and the Place_Offset record with its checks.\n"
    "\n"
    "Exit codes: 0 listed; 1 a check of the Place_Offset record fails (its FAIL\n"
    "line is listed) or the file cannot be read; 2 a usage error.\n";

const char VerifyFooter[] =
    "Checks: the MZ header sane and within the file; the Place_Offset record found\n"
    "as the program's search finds it, directly behind the load image, its Value\n"
    "inside the file and where the image begins, its image name one the program\n"
    "takes; the image's firmware information record found as the program's scan\n"
    "finds it (a record hidden behind a \"$C\" or cut off by the end of the file is\n"
    "named as such), its sum valid, and the same record the firmware reads behind\n"
    "Value. With --board (read and checked as pcsim reads it): the board's own\n"
    "record, the program's model and version check against it, the variable\n"
    "service (the SMI command port from the board's ACPI tables and its handler),\n"
    "and the program's outcome (\"would schedule\", or the message it would end\n"
    "with); what the board file leaves open (ACPI tables in raw memory, the disk's\n"
    "faults) is named as not checked and as a condition of the outcome. Prints\n"
    "the SHA-256 of the image (everything behind the Place_Offset record) and of\n"
    "the whole file.\n"
    "\n"
    "Exit codes: 0 every check holds; 1 a check fails or a file cannot be read;\n"
    "2 a usage error.\n";

struct MakeImageArgs {
  pack::ImageOptions options;
  std::string size, recordOffset, fill = "erased", seed;
};

CLI::App* addMakeImage(CLI::App& app, MakeImageArgs& a) {
  CLI::App* c = app.add_subcommand("make-image", "Make a firmware image holding one firmware information record");
  c->footer(MakeImageFooter);
  c->add_option("--output", a.options.output, "The image file to write")->type_name("FILE")->required();
  c->add_option("--size", a.size, "Bytes of the image, 64 to 4G")->type_name("BYTES")->required();
  c->add_option("--model", a.options.fields.model, "Model name, 1 to 32 printable characters")
      ->type_name("TEXT")->required();
  c->add_option("--version", a.options.fields.version,
                "Phase letter, major, '.', minor of two or three digits, optional revision letter: P2.05, P2.05B")
      ->type_name("VERSION")->required();
  c->add_option("--date", a.options.fields.date, "The firmware's date")->type_name("YYYY/MM/DD")->required();
  c->add_option("--min-version", a.options.fields.minVersion, "The oldest image version the firmware accepts: 2.00")
      ->type_name("M.NN")->required();
  c->add_option("--record-offset", a.recordOffset, "Where the record lies; default: at the end of the image")
      ->type_name("OFFSET");
  c->add_option("--fill", a.fill, "erased (FFh, default), zero, or noise")
      ->type_name("KIND")->check(CLI::IsMember({"erased", "zero", "noise"}));
  c->add_option("--seed", a.seed, "Seed of the noise (default 1)")->type_name("N");
  return c;
}

int runMakeImage(const CLI::App& command, MakeImageArgs& a) {
  pack::ImageOptions& o = a.options;
  if (!pack::parseCount(a.size, o.size)) return tool::usageError(command, "--size " + a.size + ": not a count");
  if (!a.recordOffset.empty()) {
    uint64_t at;
    if (!pack::parseCount(a.recordOffset, at))
      return tool::usageError(command, "--record-offset " + a.recordOffset + ": not an offset");
    o.recordOffset = at;
  }
  o.fill = a.fill == "zero" ? pack::Fill::Zero : a.fill == "noise" ? pack::Fill::Noise : pack::Fill::Erased;
  if (!a.seed.empty()) {
    uint64_t seed;
    if (!pack::parseCount(a.seed, seed) || seed > 0xFFFFFFFFull)
      return tool::usageError(command, "--seed " + a.seed + ": a 32-bit number");
    o.seed = static_cast<uint32_t>(seed);
  }
  return pack::makeImage(o, std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app("Build the shipped update file: the program, its Place_Offset record and the firmware image.",
               "pennaro-pack");
  tool::setUpCommandLine(app);
  app.footer(PackFooter);
  pack::PackOptions pack;
  app.add_option("--exe", pack.exe, "The program as linked: an MZ executable without appended data")
      ->type_name("FILE");
  app.add_option("--image", pack.image,
                 "The firmware image; it must hold a valid firmware information record "
                 "(\"$CN1368$\", 64 bytes, 8-bit sum 0)")
      ->type_name("FILE");
  app.add_option("--name", pack.name,
                 "Place_Offset.ImageName: a DOS base name of 1 to 8 characters that the program takes "
                 "(letters, digits, ! # $ % & ' ( ) - @ ^ _ ` { } ~; not a DOS device such as CON or NUL); "
                 "the program copies itself to \\NAME.exe when it does not lie in a root directory")
      ->type_name("NAME");
  app.add_option("--output", pack.output, "The shipped file; it appears only when everything succeeded")
      ->type_name("FILE");

  MakeImageArgs image;
  CLI::App* makeImage = addMakeImage(app, image);

  std::string listFile, base;
  CLI::App* list = app.add_subcommand("list", "List every firmware information record in a file");
  list->footer(ListFooter);
  list->add_option("file", listFile, "A firmware image, a shipped file or a memory dump")->required();
  list->add_option("--base", base, "Address of the file's first byte (0xE0000 for a dump of E0000h..FFFFFh; default 0)")
      ->type_name("ADDRESS");

  pack::VerifyOptions verifyOptions;
  CLI::App* verify = app.add_subcommand("verify", "Check a shipped file as the program and the firmware will see it");
  verify->footer(VerifyFooter);
  verify->add_option("file", verifyOptions.file, "The shipped file")->type_name("UPDATE.EXE")->required();
  verify->add_option("--board", verifyOptions.board, "A board description: predict the program's outcome on it")
      ->type_name("B.toml");
  verify->add_flag("--json", verifyOptions.json, "Print one JSON object instead of the text");
  app.require_subcommand(0, 1);

  int end = tool::parseCommandLine(app, argc, argv);
  if (end >= 0) return end;

  if (*makeImage) return runMakeImage(*makeImage, image);
  if (*verify) return pack::verifyShippedFile(verifyOptions, std::cout, std::cerr);
  if (*list) {
    uint64_t address = 0;
    if (!base.empty() && (!pack::parseCount(base, address) || address > 0xFFFFFFFFull))
      return tool::usageError(*list, "--base " + base + ": a 32-bit address");
    return pack::listRecords(listFile, static_cast<uint32_t>(address), std::cout, std::cerr);
  }
  if (pack.exe.empty() && pack.image.empty() && pack.name.empty() && pack.output.empty())
    return tool::usageError(app, "give --exe, --image, --name and --output, or a subcommand (make-image, list, verify)");
  for (const auto& [option, value] : {std::pair<const char*, const std::string&>{"--exe", pack.exe},
                                      {"--image", pack.image}, {"--output", pack.output}})
    if (value.empty()) return tool::usageError(app, std::string(option) + " is missing");
  if (app.count("--name") == 0) return tool::usageError(app, "--name is missing");
  return pack::packShippedFile(pack, std::cout, std::cerr);
}
