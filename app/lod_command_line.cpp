/*
 * Turns the arguments of the command line into a LodCommandLine, and writes the help texts. The
 * table kCommands holds each command's name, help and operand limits; parsing looks a command up
 * there, and the usage functions print from it. ParseLodCommandLine settles what can stand in
 * place of a command, then hands over to ParseCommand, which sorts the rest into options and
 * operands. Nothing is thrown for a mistake by the user: it comes back as a line of kind Wrong
 * with a finished message.
 */
#include "app/lod_command_line.h"

#include <array>
#include <chrono>

namespace app {

namespace {

// The help texts spell this default out as 10, in kWaitText and in LodUsage, so a change here must
// be made there too.
constexpr std::chrono::seconds kDefaultWait{10};
// One day, 86400 seconds. ParseWait's limit on digits relies on this having no more than six.
constexpr unsigned long kLongestWaitSeconds = 24 * 60 * 60;

// One row of the command table. The operand limits are enforced by ParseCommand, while synopsis
// and details are only printed.
struct CommandForm {
  LodCommand command;
  const char* name;
  const char* synopsis;
  const char* details;
  std::size_t leastOperands;  // the archive included
  std::size_t mostOperands;   // 0: any number
};

constexpr const char* kWaitText =
    "  --wait SECONDS      how long to wait for an archive another program holds (default 10;\n"
    "                      0 fails at once)\n";

// The order of the rows is the order in which LodUsage prints them, and the first row is what
// FormOf falls back to. The options named in the texts are not read from here: a new one must also
// be added to KindOf, and to SetSwitch or SetValue. Every row asks for at least one operand, which
// ParseCommand needs when it takes the first as the archive.
const std::array<CommandForm, 6> kCommands{{
    {LodCommand::List, "list", "list [--json] ARCHIVE [PATTERN...]",
     "Shows the entries (all, or those the patterns match): name, type, size, packed size,\n"
     "offset, and the width and height of pictures.\n"
     "  --json              the same as JSON, for scripts\n",
     1, 0},
    {LodCommand::Extract, "extract", "extract [--into FOLDER] [--png] [--overwrite] [--damaged] ARCHIVE [PATTERN...]",
     "Writes every entry, or those the patterns match, as files into FOLDER (default: the\n"
     "current folder). Pictures come out as BMP files, or as PNG files with --png.\n"
     "  --into FOLDER       where the files go\n"
     "  --png               pictures as PNG files (an 8-bit one indexed, its palette kept)\n"
     "  --overwrite         replace files that exist already (otherwise they are kept)\n"
     "  --damaged           write what can be read of a damaged entry (it is still reported)\n",
     1, 0},
    {LodCommand::Add, "add",
     "add [--recursive] [--verbose] [--raw] [--no-backup] [--overwrite-backup] ARCHIVE FILE|FOLDER...",
     "Stores each file as a drop of it on the tool would: pictures and object packages are\n"
     "converted, replaced entries backed up into \"ARCHIVE Backup\". A folder gives its files.\n"
     "A missing archive is created. A .png file becomes a picture entry too (NAME.pcx), which\n"
     "the drop tool does not do: it stores a .png as its bytes.\n"
     "  --recursive         go down into the folders of a folder too\n"
     "  --verbose           say for each file whether it was new, replaced or failed\n"
     "  --raw               store every file as its bytes: no picture or package is converted\n"
     "  --no-backup         do not back up replaced entries\n"
     "  --overwrite-backup  replace a backup made before\n",
     2, 0},
    {LodCommand::Remove, "remove", "remove [--no-backup] [--overwrite-backup] ARCHIVE PATTERN...",
     "Takes the entries the patterns match out of the archive, each backed up first into\n"
     "\"ARCHIVE Backup\".\n"
     "  --no-backup         do not back up the removed entries\n"
     "  --overwrite-backup  replace a backup made before\n",
     2, 0},
    {LodCommand::Check, "check", "check ARCHIVE",
     "Reads the whole archive without changing it, reports every problem found (exit code 1\n"
     "when there is any) and the bytes compact would save.\n",
     1, 1},
    {LodCommand::Compact, "compact", "compact ARCHIVE",
     "Rewrites the archive without the space that replaced and removed entries left.\n", 1, 1},
}};

// Compares exactly, so "List" is not found. The pointer leads into the constant table and stays
// valid; it is null for an unknown name.
const CommandForm* FindCommand(const std::string& name) {
  for (const CommandForm& form : kCommands) {
    if (name == form.name) return &form;
  }
  return nullptr;
}

const CommandForm& FormOf(LodCommand command) {
  for (const CommandForm& form : kCommands) {
    if (form.command == command) return form;
  }
  // Reached only for a command that has no row in the table; it keeps the returned reference
  // valid.
  return kCommands.front();
}

// Whether the option takes a value, and whether the command knows it.
enum class OptionKind { Unknown, Switch, Valued };

// Decides by command, so an option of one command is unknown to another: --json is a switch for
// list and Unknown for extract. Help and --wait are taken by every command, and so are tested
// before the switch.
OptionKind KindOf(LodCommand command, const std::string& option) {
  if (option == "--help" || option == "-h") return OptionKind::Switch;
  if (option == "--wait") return OptionKind::Valued;
  switch (command) {
    case LodCommand::List: return option == "--json" ? OptionKind::Switch : OptionKind::Unknown;
    case LodCommand::Extract:
      if (option == "--into") return OptionKind::Valued;
      return option == "--overwrite" || option == "--damaged" || option == "--png" ? OptionKind::Switch
                                                                                   : OptionKind::Unknown;
    case LodCommand::Add:
      if (option == "--recursive" || option == "--verbose" || option == "--raw") return OptionKind::Switch;
      // Add also takes the two backup options, which are tested once for both commands under
      // Remove.
      [[fallthrough]];
    case LodCommand::Remove:
      return option == "--no-backup" || option == "--overwrite-backup" ? OptionKind::Switch : OptionKind::Unknown;
    case LodCommand::Check:
    case LodCommand::Compact: return OptionKind::Unknown;
  }
  return OptionKind::Unknown;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// `helpFor` is empty or a command's name with a space after it, since it is put straight before
// "--help". With "list " the message points to "list --help", and `why` must then begin with the
// command's name; with "" it points to the general help.
LodCommandLine Wrong(const std::string& why, const std::string& helpFor) {
  LodCommandLine line;
  line.kind = LodCommandLine::Kind::Wrong;
  line.wrong = (helpFor.empty() ? "baleworth-lod: " : "baleworth-lod ") + why + "; see " +
               Quoted("baleworth-lod " + helpFor + "--help");
  return line;
}

bool ParseWait(const std::string& value, lod::InUseWait& wait) {
  // Six digits at most keep std::stoul from overflowing and still leave room for 86400. Signs,
  // spaces and fractions are refused, while leading zeros pass: "000010" is 10. On a refusal
  // `wait` keeps its value.
  if (value.empty() || value.size() > 6 || value.find_first_not_of("0123456789") != std::string::npos) return false;
  const unsigned long seconds = std::stoul(value);
  if (seconds > kLongestWaitSeconds) return false;
  wait = std::chrono::seconds(seconds);
  return true;
}

// Sets a valued option; the message when its value is not sound, or it was given before.
std::optional<std::string> SetValue(const std::string& option, const std::string& value, LodOptions& options,
                                    bool& waitSeen) {
  if (option == "--wait") {
    // A flag is needed here because options.wait holds the default from the start, so its value
    // cannot show whether the option was given.
    if (waitSeen) return "--wait is given twice";
    waitSeen = true;
    if (!ParseWait(value, options.wait)) {
      return "--wait takes a number of seconds from 0 to " + std::to_string(kLongestWaitSeconds) + ", not " +
             Quoted(value);
    }
    return std::nullopt;
  }
  // The other valued option is --into. Its folder starts empty and an empty value is refused
  // below, so a folder that is not empty means the option was given before.
  if (!options.folder.empty()) return "--into is given twice";
  if (value.empty()) return "--into takes a folder, not an empty name";
  options.folder = value;
  return std::nullopt;
}

// Giving a switch twice changes nothing. --help and -h match no line here; ParseCommand keeps its
// own flag for them.
void SetSwitch(const std::string& option, LodOptions& options) {
  if (option == "--json") options.json = true;
  if (option == "--overwrite") options.overwrite = true;
  if (option == "--damaged") options.damaged = true;
  if (option == "--png") options.png = true;
  if (option == "--raw") options.raw = true;
  if (option == "--recursive") options.recursive = true;
  if (option == "--verbose") options.verbose = true;
  if (option == "--no-backup") options.backup.noBackup = true;
  if (option == "--overwrite-backup") options.backup.overwriteBackup = true;
}

std::string OperandsWanted(const CommandForm& form) {
  if (form.command == LodCommand::Add) return "an archive and at least one file or folder";
  if (form.command == LodCommand::Remove) return "an archive and at least one entry name";
  // True for check and compact; list and extract get the last text, as they also take patterns.
  if (form.mostOperands == 1) return "one archive";
  return "an archive";
}

LodCommandLine ParseCommand(const CommandForm& form, const std::vector<std::string>& arguments) {
  const std::string helpFor = std::string(form.name) + " ";
  LodCommandLine line;
  line.command = form.command;
  line.options.wait = kDefaultWait;
  std::vector<std::string> operands;
  bool waitSeen = false;
  bool help = false;
  bool optionsEnded = false;
  // Starts at 1 because the first argument is the command's own name.
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // An empty argument and a lone "-" are too short to be options and count as operands.
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      operands.push_back(argument);
      continue;
    }
    // Lets operands begin with "-": in "remove -- a.lod -x.txt" the last argument is an entry's
    // name. A second "--" is itself an operand.
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    const std::size_t equals = argument.find('=');
    // Only an argument that begins with "--" is split at "="; "-h=1" stays whole and is thus
    // unknown. The split is at the first "=", so "--into=a=b" gives the folder "a=b". Without a
    // "=", `equals` is npos and the whole argument is the option.
    const std::string option = argument.substr(0, argument.rfind("--", 0) == 0 ? equals : std::string::npos);
    const OptionKind kind = KindOf(form.command, option);
    if (kind == OptionKind::Unknown)
      return Wrong(form.name + std::string(": unknown option ") + Quoted(argument), helpFor);
    if (kind == OptionKind::Switch) {
      if (equals != std::string::npos)
        return Wrong(form.name + std::string(": ") + option + " takes no value", helpFor);
      if (option == "--help" || option == "-h") help = true;
      SetSwitch(option, line.options);
      continue;
    }
    std::string value;
    if (equals != std::string::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      // Takes the next argument whatever it looks like and steps over it: "--into --png" names a
      // folder "--png" and sets no switch.
      value = arguments[++i];
    } else {
      return Wrong(form.name + std::string(": ") + option + " needs a value", helpFor);
    }
    if (const auto why = SetValue(option, value, line.options, waitSeen)) {
      return Wrong(form.name + std::string(": ") + *why, helpFor);
    }
  }
  // Tested after the loop and before the operands are counted, so "list --help" needs no archive,
  // but a wrong option anywhere on the line is still reported instead of the help.
  if (help) {
    line.kind = LodCommandLine::Kind::Help;
    return line;
  }
  // A limit of 0 means no upper limit. For check, with limits 1 and 1, two operands give "takes
  // one archive, not 2 operands".
  if (operands.size() < form.leastOperands || (form.mostOperands != 0 && operands.size() > form.mostOperands)) {
    return Wrong(form.name + std::string(": takes ") + OperandsWanted(form) + ", not " +
                     std::to_string(operands.size()) + " operand" + (operands.size() == 1 ? "" : "s"),
                 helpFor);
  }
  if (operands.front().empty()) return Wrong(form.name + std::string(": the archive's name is empty"), helpFor);
  line.kind = LodCommandLine::Kind::Run;
  line.archive = operands.front();
  // What follows the archive, which may be nothing for list and extract.
  line.operands.assign(operands.begin() + 1, operands.end());
  return line;
}

}  // namespace

// Expects the arguments without the program's own name, as the first one is read as the command.
LodCommandLine ParseLodCommandLine(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return Wrong("no command given", "");
  const std::string& first = arguments.front();
  if (first == "--help" || first == "-h") {
    // "--help COMMAND" as "COMMAND --help".
    const CommandForm* form = arguments.size() == 2 ? FindCommand(arguments[1]) : nullptr;
    // "--help list" finds a row and passes; "--help lst" and anything with a third argument are
    // refused, with the last argument quoted.
    if (arguments.size() > 2 || (arguments.size() == 2 && form == nullptr)) {
      return Wrong("--help takes at most a command, not " + Quoted(arguments.back()), "");
    }
    LodCommandLine line;
    line.kind = LodCommandLine::Kind::Help;
    // Set only when a command was named, so that plain "--help" leaves the field at its initial
    // value.
    if (form != nullptr) line.command = form->command;
    return line;
  }
  // Counts only when it stands alone; with more arguments it falls to the test below and is
  // reported as an unknown option.
  if (arguments.size() == 1 && first == "--version") {
    LodCommandLine line;
    line.kind = LodCommandLine::Kind::Version;
    return line;
  }
  // An empty first argument has no character to look at; it passes on and is reported as an
  // unknown command.
  if (!first.empty() && first[0] == '-') return Wrong("unknown option " + Quoted(first) + " before the command", "");
  const CommandForm* form = FindCommand(first);
  if (form == nullptr) return Wrong("unknown command " + Quoted(first), "");
  return ParseCommand(*form, arguments);
}

std::string LodCommandName(LodCommand command) { return FormOf(command).name; }

// The text for --wait is added here for every command, so the rows of the table leave it out.
std::string LodCommandUsage(LodCommand command) {
  const CommandForm& form = FormOf(command);
  return std::string("Usage: baleworth-lod ") + form.synopsis + "\n" + form.details + kWaitText +
         "Options may stand anywhere; \"--\" ends them.\n";
}

std::string LodUsage() {
  std::string text = "Usage: baleworth-lod COMMAND [OPTION...] ARCHIVE [OPERAND...]\n";
  // The synopses come from the table, so a new row shows up here by itself; the text after them is
  // written by hand and has to be kept in step.
  for (const CommandForm& form : kCommands) text += std::string("       baleworth-lod ") + form.synopsis + "\n";
  text +=
      "       baleworth-lod --version\n"
      "Options may stand anywhere; \"--\" ends them. \"baleworth-lod COMMAND --help\" tells more.\n"
      "Patterns take \"*\" and \"?\" in any letter case; a picture entry (.pcx) is also found by the\n"
      "name of its BMP file. A folder given to add gives its files (--recursive: also those below).\n"
      "add stores a .png file as a picture entry; the drop tool stores a .png as its bytes.\n"
      "--wait SECONDS: how long to wait for an archive another program holds (default 10).\n"
      "Examples: baleworth-lod list h3bitmap.lod \"*.pcx\"\n"
      "          baleworth-lod extract --into pictures h3bitmap.lod view.pcx\n"
      "          baleworth-lod extract --png --into pictures h3bitmap.lod \"*.pcx\"\n"
      "          baleworth-lod add --recursive h3bitmap.lod mod\n"
      "          baleworth-lod remove h3bitmap.lod \"pic8_1*.pcx\"\n"
      "          baleworth-lod check h3bitmap.lod\n"
      "          baleworth-lod compact h3bitmap.lod\n";
  return text;
}

}  // namespace app
