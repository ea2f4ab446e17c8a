// The command line as every Zabo program reads it: --help and --version answer on standard
// output before anything else starts (no display needed), "--" ends the options so that a file
// named like an option can follow, and any other word starting with "-" that the program does
// not know is wrong usage (exit 2). The standard library only: zabo-doc builds without Qt.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

inline constexpr const char* ZaboVersion = "1.90";
inline constexpr int ExitUsage = 2;

struct TKnownOption {
  std::string_view Name;  // as typed: "--copies", "-zabotrayoptions"
  bool TakesValue = false;
};

struct TCommandLine {
  enum class TRequest { Run, Help, Version, Wrong };
  TRequest Request = TRequest::Run;
  std::vector<std::pair<std::string, std::string>> Options;  // known options in order, with values
  std::vector<std::string> Operands;                         // everything else, in order
  std::string Problem;                                       // for Wrong: what was wrong

  bool Has(std::string_view name) const {
    return std::any_of(Options.begin(), Options.end(),
                       [&](const auto& option) { return option.first == name; });
  }
};

// args: the arguments after the program's name. A lone "-" is an operand (a file of that name);
// a value option takes the next argument, or the part after "=" in "--name=value". The first of
// --help, --version or a mistake decides, in the order they are typed.
inline TCommandLine ParseCommandLine(const std::vector<std::string>& args,
                                     std::initializer_list<TKnownOption> known) {
  TCommandLine line;
  auto wrong = [&line](std::string problem) {
    line.Request = TCommandLine::TRequest::Wrong;
    line.Problem = std::move(problem);
    return line;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      line.Operands.insert(line.Operands.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                           args.end());
      break;
    }
    if (arg.size() < 2 || arg[0] != '-') {
      line.Operands.push_back(arg);
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      line.Request = TCommandLine::TRequest::Help;
      return line;
    }
    if (arg == "--version") {
      line.Request = TCommandLine::TRequest::Version;
      return line;
    }
    const std::size_t equals = arg.starts_with("--") ? arg.find('=') : std::string::npos;
    const std::string name = arg.substr(0, equals);
    const auto found = std::find_if(known.begin(), known.end(),
                                    [&](const TKnownOption& k) { return k.Name == name; });
    if (found == known.end()) return wrong("unknown option '" + name + "'");
    if (!found->TakesValue) {
      if (equals != std::string::npos) return wrong("option '" + name + "' takes no value");
      line.Options.emplace_back(name, std::string());
    } else if (equals != std::string::npos) {
      line.Options.emplace_back(name, arg.substr(equals + 1));
    } else if (i + 1 < args.size()) {
      line.Options.emplace_back(name, args[++i]);
    } else {
      return wrong("option '" + name + "' needs a value");
    }
  }
  return line;
}

// Answers --help (the usage, then the help), --version ("zabo 1.90") and a mistake ("zabo:
// unknown option '-x'" and the usage, on standard error). Returns the exit code when the program
// is to end here, nothing when it goes on.
inline std::optional<int> AnswerCommandLine(const TCommandLine& line, std::string_view program,
                                            std::string_view usage, std::string_view help) {
  switch (line.Request) {
    case TCommandLine::TRequest::Help:
      std::cout << usage << help << std::flush;
      return 0;
    case TCommandLine::TRequest::Version:
      std::cout << program << ' ' << ZaboVersion << std::endl;
      return 0;
    case TCommandLine::TRequest::Wrong:
      std::cerr << program << ": " << line.Problem << '\n'
                << usage << "Try '" << program << " --help' for more." << std::endl;
      return ExitUsage;
    case TCommandLine::TRequest::Run:
      break;
  }
  return std::nullopt;
}
