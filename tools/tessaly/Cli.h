// The command line of tessaly: one tree of commands over the CLI11 parser.
// Each command file adds its commands with their arguments and options,
// bound to variables its work reads. The tree parses the line, refuses a
// wrong one in one wording (the reason on stderr, then the usage, exit 2),
// answers --help for every command and runs the command the line names.
// Only Cli.cpp sees the parser.
#pragma once

#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace CLI {
class App;
class Option;
}  // namespace CLI

class Command {
public:
    // The work of a command, once its line is parsed; the exit code.
    using Run = std::function<int(const Command &self)>;
    // Whether a value is one the argument or option takes.
    using Check = std::function<bool(const std::string &value)>;

    Command(CLI::App *app, const Command *parent, std::vector<std::string> synopsis, Run run);
    Command(const Command &) = delete;
    Command &operator=(const Command &) = delete;

    // A command below this one: its word, one line for --help, its synopsis
    // lines as the usage shows them after the command words ("" for none),
    // and its work. A command without work needs one of its own commands.
    Command &Add(const std::string &name, const std::string &about, std::vector<std::string> synopsis,
                 Run run = {});

    // Arguments, in the order they come on the line.
    Command &Argument(const std::string &name, const std::string &help, std::string *value, Check check = {});
    Command &OptionalArgument(const std::string &name, const std::string &help, std::optional<std::string> *value,
                              Check check = {});
    // Every argument left, none or more.
    Command &Arguments(const std::string &name, const std::string &help, std::vector<std::string> *values);

    // Options; one not marked repeated is given at most once.
    Command &Option(const std::string &name, const std::string &valueName, const std::string &help,
                    std::optional<std::string> *value, Check check = {});
    // An option whose absence leaves the text as it is.
    Command &Option(const std::string &name, const std::string &valueName, const std::string &help,
                    std::string *value, Check check = {});
    Command &Repeated(const std::string &name, const std::string &valueName, const std::string &help,
                      std::vector<std::string> *values);
    // An option taking one value or more up to the next option; each time it
    // is given makes one group.
    Command &Groups(const std::string &name, const std::string &valueNames, const std::string &help,
                    std::vector<std::vector<std::string>> *groups);
    Command &Flag(const std::string &name, const std::string &help, bool *given);
    // Options given any number of times whose order across them counts, as
    // the steps of a run do: each time one is given adds {name, value} in
    // the line's order. An option without a value name is a flag, whose
    // value is empty.
    // A step of several values (valueName names them all) takes exactly
    // that many each time, joined by '\n' in its step; the check sees each.
    struct StepOption {
        std::string name, valueName, help;
        Check check;
        int values = 1;
    };
    using Step = std::pair<std::string, std::string>;
    Command &Steps(const std::vector<StepOption> &options, std::vector<Step> *steps);
    // Two options of this command that do not go together; an option that
    // goes only with another.
    Command &Conflicts(const std::string &option, const std::string &other);
    Command &Needs(const std::string &option, const std::string &other);
    // Its options go with the commands below it too; otherwise they are
    // refused there.
    Command &SharesOptions();

    // Refuses the command line for what only the command's work can see:
    // said as every usage error is; returns 2.
    int Refuse(const std::string &reason) const;
    int RefuseTogether(const std::string &one, const std::string &other) const;

    // "tessaly reg set".
    std::string Path() const;

    // A line of the usage: the command words and what follows them, lines
    // that go on below separated by '\n'.
    struct SynopsisLine {
        std::string words, text;
    };

private:
    friend class CommandLine;

    struct Binding {
        CLI::Option *option;
        // Copies what the line gave into the variable; the reason when the
        // line is wrong.
        std::function<std::optional<std::string>()> bind;
    };

    CLI::Option *Find(const std::string &name) const;
    // The binding of every argument and option, then the checks between
    // them; the first reason the line is wrong.
    std::optional<std::string> Bind() const;
    bool Given(const std::string &name) const;
    // The first option of this command the line gave, or null.
    const CLI::Option *FirstGiven() const;
    std::string OptionsHelp() const;
    // Every synopsis line of this command and those below it, each after
    // the words before it.
    void Synopsis(const std::string &words, std::vector<SynopsisLine> *lines) const;
    std::string Usage() const;
    std::string Help() const;
    // The top-level command this one belongs to (itself at the top).
    const Command &Top() const;
    // The deepest command the parsed line chose.
    const Command &Chosen() const;

    CLI::App *m_app;
    const Command *m_parent;
    std::vector<std::string> m_synopsis;
    Run m_run;
    bool m_sharesOptions = false;
    std::list<Command> m_children;
    std::vector<Binding> m_bindings;
    std::vector<std::function<std::optional<std::string>()>> m_checks;
};

// The whole line: the tree, with the global option --device DIR that every
// command takes before its word or among its own options.
class CommandLine {
public:
    CommandLine();
    ~CommandLine();
    CommandLine(const CommandLine &) = delete;
    CommandLine &operator=(const CommandLine &) = delete;

    Command &Root() { return *m_root; }
    // Parses the line and runs the command it names; the exit code.
    int Run(int argc, char **argv);

private:
    std::unique_ptr<CLI::App> m_app;
    std::unique_ptr<Command> m_root;
    std::optional<std::string> m_device;
};

// The one wording of a value an argument or option does not take.
std::string Cli_BadValue(const std::string &value, const std::string &name);
// A whole number of decimal digits from least to most.
Command::Check Cli_WholeNumber(long least, long most);
// Decimal digits, any number of them but none.
Command::Check Cli_Digits();
// One of the words.
Command::Check Cli_OneOf(std::vector<std::string> words);
