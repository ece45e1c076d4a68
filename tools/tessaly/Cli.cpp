// The parser is CLI11, which reports a wrong line by throwing; its errors
// are caught here and said in tessaly's own words. Every option takes all
// its occurrences so that the tree, not the parser, refuses a repeat, and
// values are read as the line gave them, empty ones included.
#include "tools/tessaly/Cli.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/testing.h"

namespace {

constexpr char kDeviceHelp[] = "the device's folder (by default $TESSALY_DEVICE, else ./device)";
constexpr char kHelpHelp[] = "show this help";
constexpr size_t kHelpColumn = 24;

std::string Quoted(const std::string &text)
{
    return "'" + text + "'";
}

std::string GivenTwice(const std::string &name)
{
    return name + " is given more than once";
}

std::string Together(const std::string &one, const std::string &other)
{
    return one + " cannot be given with " + other;
}

// A lone "-" counts as an ordinary word, while "-5" counts as an option.
bool LooksLikeOption(const std::string &word)
{
    return word.size() > 1 && word[0] == '-';
}

// The line after its lead; a synopsis goes on below where its first line
// began after the command words.
std::string UsageLine(const std::string &lead, const Command::SynopsisLine &line)
{
    std::string text = lead + line.words;
    // With the lead "usage: " (7) and the words "tessaly calllog" (15), later lines are indented 7
    // + 15 + 1 = 23 spaces, right under the first character of the synopsis.
    const std::string indent(lead.size() + line.words.size() + 1, ' ');
    size_t from = 0;
    // An empty synopsis skips the loop, so the line ends after the words with no trailing space.
    // The "<=" lets a text that ends in a line break yield one last empty line.
    for (bool first = true; from <= line.text.size() && !line.text.empty(); first = false) {
        // The minimum turns "not found" into the end of the text; from then becomes size + 1,
        // which ends the loop.
        const size_t end = std::min(line.text.find('\n', from), line.text.size());
        text += (first ? " " : "\n" + indent) + line.text.substr(from, end - from);
        from = end + 1;
    }
    return text + "\n";
}

// "  NAME   help", the help starting in one column when the name leaves room.
std::string HelpLine(const std::string &name, const std::string &help)
{
    std::string line = "  " + name;
    if (help.empty())
        return line + "\n";
    // At least two spaces must separate name and help, so with the column at 24 and two spaces in
    // front, a name of up to 20 characters shares the line. A longer one puts its help on the next
    // line, at the same column.
    line += line.size() + 2 <= kHelpColumn ? std::string(kHelpColumn - line.size(), ' ')
                                           : "\n" + std::string(kHelpColumn, ' ');
    return line + help + "\n";
}

}  // namespace

// ---- Command ------------------------------------------------------------------

Command::Command(CLI::App *app, const Command *parent, std::vector<std::string> synopsis, Run run)
    : m_app(app), m_parent(parent), m_synopsis(std::move(synopsis)), m_run(std::move(run))
{
    // At most one command below each: a later word that names a command is
    // then an argument, whatever it spells.
    m_app->require_subcommand(0, 1);
}

// Hands out a reference to the stored child, and the child keeps this command's address as its
// parent. Callers go on adding through that reference, so commands must stay where they are in
// memory once added.
Command &Command::Add(const std::string &name, const std::string &about, std::vector<std::string> synopsis, Run run)
{
    CLI::App *app = m_app->add_subcommand(name, about);
    return m_children.emplace_back(app, this, std::move(synopsis), std::move(run));
}

// Nothing is read here. The lambda is kept with the parser's option and runs from Bind, after
// parsing, so the value it points to must still exist then. The same holds for the other methods
// that add a binding.
Command &Command::Argument(const std::string &name, const std::string &help, std::string *value, Check check)
{
    CLI::Option *option = m_app->add_option(name)->description(help)->required();
    m_bindings.push_back({option, [option, name, value, check]() -> std::optional<std::string> {
                              // Reached although the argument is marked required, because Run
                              // holds back the parser's complaint and lets the bindings speak
                              // first, giving "missing NUMBER".
                              if (option->results().empty())
                                  return "missing " + name;
                              *value = option->results().front();
                              // The value is stored before it is checked, so after a refusal the
                              // caller's string holds the bad word. Run then returns without
                              // running the command.
                              if (check && !check(*value))
                                  return Cli_BadValue(*value, name);
                              return std::nullopt;
                          }});
    return *this;
}

Command &Command::OptionalArgument(const std::string &name, const std::string &help,
                                   std::optional<std::string> *value, Check check)
{
    CLI::Option *option = m_app->add_option(name)->description(help);
    m_bindings.push_back({option, [option, name, value, check]() -> std::optional<std::string> {
                              // An absent argument is no error and leaves *value as it was, which
                              // lets the command tell "not given" from "given empty".
                              if (option->results().empty())
                                  return std::nullopt;
                              *value = option->results().front();
                              if (check && !check(**value))
                                  return Cli_BadValue(**value, name);
                              return std::nullopt;
                          }});
    return *this;
}

Command &Command::Arguments(const std::string &name, const std::string &help, std::vector<std::string> *values)
{
    // The lower bound of 0 makes an empty list acceptable, and the binding then stores an empty
    // vector.
    CLI::Option *option = m_app->add_option(name)
                              ->description(help)
                              ->expected(0, CLI::detail::expected_max_vector_size)
                              ->allow_extra_args();
    m_bindings.push_back({option, [option, values]() -> std::optional<std::string> {
                              *values = option->results();
                              return std::nullopt;
                          }});
    return *this;
}

Command &Command::Option(const std::string &name, const std::string &valueName, const std::string &help,
                         std::optional<std::string> *value, Check check)
{
    CLI::Option *option = m_app->add_option(name)->description(help)->type_name(valueName)->take_all();
    m_bindings.push_back({option, [option, name, value, check]() -> std::optional<std::string> {
                              const std::vector<std::string> &given = option->results();
                              if (given.empty())
                                  return std::nullopt;
                              // "--name A --name B" arrives here as two results, because take_all
                              // keeps both, and is refused by name instead of one silently
                              // winning.
                              if (given.size() > 1)
                                  return GivenTwice(name);
                              *value = given.front();
                              if (check && !check(**value))
                                  return Cli_BadValue(**value, name);
                              return std::nullopt;
                          }});
    return *this;
}

Command &Command::Option(const std::string &name, const std::string &valueName, const std::string &help,
                         std::string *value, Check check)
{
    // Lets *value keep its default when the option is absent. The first binding writes into this
    // holder through a plain pointer, and the second owns a share of it, which keeps it alive.
    // Bind stops at the first reason, so a value that fails the check never gets as far as *value.
    auto given = std::make_shared<std::optional<std::string>>();
    Option(name, valueName, help, given.get(), std::move(check));
    // Runs after the binding of the option just added.
    m_bindings.push_back({m_bindings.back().option, [given, value]() -> std::optional<std::string> {
                              if (*given)
                                  *value = **given;
                              return std::nullopt;
                          }});
    return *this;
}

// Repeats are wanted here, so there is no count check: values end up in the order given, and an
// absent option empties the vector.
Command &Command::Repeated(const std::string &name, const std::string &valueName, const std::string &help,
                           std::vector<std::string> *values)
{
    CLI::Option *option = m_app->add_option(name)->description(help)->type_name(valueName)->take_all();
    m_bindings.push_back({option, [option, values]() -> std::optional<std::string> {
                              *values = option->results();
                              return std::nullopt;
                          }});
    return *this;
}

Command &Command::Groups(const std::string &name, const std::string &valueNames, const std::string &help,
                         std::vector<std::vector<std::string>> *groups)
{
    CLI::Option *option = m_app->add_option(name)
                              ->description(help)
                              ->type_name(valueNames)
                              ->expected(1, CLI::detail::expected_max_vector_size)
                              ->allow_extra_args()
                              ->take_all();
    // The parser marks where each time the option was given begins with an
    // empty value.
    option->inject_separator();
    m_bindings.push_back({option, [option, groups]() -> std::optional<std::string> {
                              groups->clear();
                              for (const std::string &value : option->results()) {
                                  // The results a, b, "", c become the groups {a, b} and {c}: the
                                  // first value opens a group because there is none yet, and the
                                  // empty one opens the next. An empty value is therefore never
                                  // kept as a member of a group.
                                  if (groups->empty() || value.empty())
                                      groups->emplace_back();
                                  if (!value.empty())
                                      groups->back().push_back(value);
                              }
                              return std::nullopt;
                          }});
    return *this;
}

Command &Command::Flag(const std::string &name, const std::string &help, bool *given)
{
    CLI::Option *option = m_app->add_flag(name)->description(help)->take_all();
    m_bindings.push_back({option, [option, name, given]() -> std::optional<std::string> {
                              if (option->count() > 1)
                                  return GivenTwice(name);
                              *given = option->count() == 1;
                              return std::nullopt;
                          }});
    return *this;
}

// The list of options must not be empty, since the final binding is tied to the last of them. The
// bindings added per option do nothing; that final one fills *steps with name and value pairs.
Command &Command::Steps(const std::vector<StepOption> &options, std::vector<Step> *steps)
{
    // What the final binding needs of each StepOption, copied because the caller's list may be
    // gone by the time the line is parsed.
    struct Given {
        CLI::Option *option;
        std::string name;
        Check check;
        int values;
    };
    auto given = std::make_shared<std::vector<Given>>();
    for (const StepOption &o : options) {
        CLI::Option *option = o.valueName.empty()
                                  ? m_app->add_flag(o.name)->description(o.help)->take_all()
                                  : m_app->add_option(o.name)->description(o.help)->type_name(o.valueName)->take_all();
        if (o.values > 1)
            option->expected(o.values);
        // Raised to at least 1 because a flag also leaves one result for each time it is given,
        // and that result has to be counted as taken.
        given->push_back({option, o.name, o.check, std::max(o.values, 1)});
        // An empty binding still registers the option, which is how Find, Given and FirstGiven
        // come to know it.
        m_bindings.push_back({option, []() -> std::optional<std::string> { return std::nullopt; }});
    }
    CLI::App *app = m_app;
    m_bindings.push_back({given->back().option, [app, given, steps]() -> std::optional<std::string> {
                              steps->clear();
                              // For each option, how many of its results have already gone into
                              // steps.
                              std::vector<size_t> taken(given->size());
                              // The parser lists each value where the line gave it.
                              for (const CLI::Option *option : app->parse_order()) {
                                  for (size_t i = 0; i < given->size(); ++i) {
                                      const Given &g = (*given)[i];
                                      const size_t count = size_t(g.values);
                                      if (g.option != option || taken[i] + count > option->results().size())
                                          continue;
                                      std::string value;
                                      // A flag expects no values, so the loop body is skipped and
                                      // its step carries an empty string. Several values are
                                      // checked one by one and joined with line breaks.
                                      for (size_t k = 0; k < count && option->get_items_expected_max() != 0; ++k) {
                                          const std::string &one = option->results()[taken[i] + k];
                                          if (g.check && !g.check(one))
                                              return Cli_BadValue(one, g.name);
                                          value += (k ? "\n" : "") + one;
                                      }
                                      taken[i] += count;
                                      steps->emplace_back(g.name, value);
                                  }
                              }
                              // A step short of its values leaves some untaken.
                              for (size_t i = 0; i < given->size(); ++i)
                                  if ((*given)[i].values > 1 && taken[i] != (*given)[i].option->results().size())
                                      return (*given)[i].name + " takes " + std::to_string((*given)[i].values) +
                                             " values";
                              return std::nullopt;
                          }});
    return *this;
}

// Only records the rule; Bind tests it after all of this command's bindings have passed. Both
// names are looked up among this command's own options, so an option of a parent counts as not
// given. The lambda keeps this command's address.
Command &Command::Conflicts(const std::string &option, const std::string &other)
{
    m_checks.push_back([this, option, other]() -> std::optional<std::string> {
        if (Given(option) && Given(other))
            return Together(option, other);
        return std::nullopt;
    });
    return *this;
}

// Works one way: other may be given without option. A name that was never added counts as not
// given, so a misspelt other would refuse each use of option.
Command &Command::Needs(const std::string &option, const std::string &other)
{
    m_checks.push_back([this, option, other]() -> std::optional<std::string> {
        if (Given(option) && !Given(other))
            return option + " needs " + other;
        return std::nullopt;
    });
    return *this;
}

// Lets this command's options stand on a line that goes on to one of its subcommands. Run
// otherwise refuses them there, and Help lists them under the children only when this is set.
Command &Command::SharesOptions()
{
    m_sharesOptions = true;
    return *this;
}

// Names the exact command but prints the usage of the whole family: a bad "tessaly calllog add"
// line shows the synopses of calllog and everything below it. The 2 is meant to be returned as the
// exit code.
int Command::Refuse(const std::string &reason) const
{
    const std::string text = Path() + ": " + reason + "\n" + Top().Usage();
    std::fputs(text.c_str(), stderr);
    return 2;
}

int Command::RefuseTogether(const std::string &one, const std::string &other) const
{
    return Refuse(Together(one, other));
}

std::string Command::Path() const
{
    return m_parent ? m_parent->Path() + " " + m_app->get_name() : m_app->get_name();
}

// Searches the bindings, not the parser's options, so the parser's built-in help option is not
// found. The name is given as it was added, dashes included.
CLI::Option *Command::Find(const std::string &name) const
{
    for (const Binding &binding : m_bindings)
        if (binding.option->check_name(name))
            return binding.option;
    return nullptr;
}

bool Command::Given(const std::string &name) const
{
    const CLI::Option *option = Find(name);
    return option && option->count() > 0;
}

const CLI::Option *Command::FirstGiven() const
{
    // First in the order the options were added, which may differ from the order on the line.
    // Positional arguments are passed over.
    for (const Binding &binding : m_bindings)
        if (binding.option->nonpositional() && binding.option->count() > 0)
            return binding.option;
    return nullptr;
}

// Stores values and reports the first reason found. Bindings run in the order they were added, so
// with two bad values the one declared first is named, wherever it stood on the line. The rules
// between options come last and need only the counts of the parser's options.
std::optional<std::string> Command::Bind() const
{
    for (const Binding &binding : m_bindings)
        if (std::optional<std::string> reason = binding.bind())
            return reason;
    for (const auto &check : m_checks)
        if (std::optional<std::string> reason = check())
            return reason;
    return std::nullopt;
}

// Goes depth first, a command's own lines before those of its children. A synopsis of one empty
// string still yields a line with just the words, while an empty list yields none.
void Command::Synopsis(const std::string &words, std::vector<SynopsisLine> *lines) const
{
    for (const std::string &line : m_synopsis)
        lines->push_back({words, line});
    for (const Command &child : m_children)
        child.Synopsis(words + " " + child.m_app->get_name(), lines);
}

std::string Command::Usage() const
{
    std::vector<SynopsisLine> lines;
    if (!m_parent) {
        std::string text = "usage: " + Path() + " [--device DIR] <command> ...\n";
        // Under the root, lines start at the command's own name, because the heading already says
        // "tessaly". Other commands print their full path.
        for (const Command &child : m_children)
            child.Synopsis(child.m_app->get_name(), &lines);
        for (const SynopsisLine &line : lines)
            text += UsageLine("  ", line);
        return text;
    }
    Synopsis(Path(), &lines);
    std::string text;
    for (const SynopsisLine &line : lines)
        text += UsageLine(text.empty() ? "usage: " : "       ", line);
    return text;
}

std::string Command::Help() const
{
    std::string text = Usage();
    if (!m_app->get_description().empty())
        text += "\n" + m_app->get_description() + "\n";
    std::string arguments;
    for (const CLI::Option *option : m_app->get_options())
        if (option->get_positional() && !option->nonpositional())
            arguments += HelpLine(option->get_name(true), option->get_description());
    std::string options = OptionsHelp();
    // Climbs only while each parent shares its options, and stops below the root. The root's
    // --device is added separately, because it is accepted with any command; for the root itself
    // OptionsHelp has already listed it.
    for (const Command *up = m_parent; up && up->m_parent && up->m_sharesOptions; up = up->m_parent)
        options += up->OptionsHelp();
    if (m_parent)
        options += HelpLine("--device DIR", kDeviceHelp);
    options += HelpLine("-h, --help", kHelpHelp);
    if (!arguments.empty())
        text += "\narguments:\n" + arguments;
    text += "\noptions:\n" + options;
    if (!m_children.empty()) {
        text += "\ncommands:\n";
        for (const Command &child : m_children)
            text += HelpLine(child.m_app->get_name(), child.m_app->get_description());
    }
    return text;
}

std::string Command::OptionsHelp() const
{
    std::string options;
    for (const CLI::Option *option : m_app->get_options()) {
        // The parser's own help option is skipped because Help writes that line itself, once,
        // after the options taken from parents.
        if (option == m_app->get_help_ptr() || !option->nonpositional())
            continue;
        const std::string value = option->get_type_name();
        const bool flag = option->get_items_expected_max() == 0 || value.empty();
        options += HelpLine(option->get_name() + (flag ? "" : " " + value), option->get_description());
    }
    return options;
}

// The command directly below the root, so "tessaly calllog add" gives calllog; the root gives
// itself.
const Command &Command::Top() const
{
    if (!m_parent || !m_parent->m_parent)
        return *this;
    return m_parent->Top();
}

// Follows the parser's choice down to the deepest command named on the line. The constructor
// allows one subcommand per level, so looking at the front is enough. It also serves after a parse
// that threw, when Run still needs to know whose help or usage to print.
const Command &Command::Chosen() const
{
    const std::vector<CLI::App *> chosen = m_app->get_subcommands();
    for (const Command &child : m_children)
        if (!chosen.empty() && child.m_app == chosen.front())
            return child.Chosen();
    return *this;
}

// ---- CommandLine ----------------------------------------------------------------

CommandLine::CommandLine() : m_app(std::make_unique<CLI::App>("The command-line device.", "tessaly"))
{
    // Options the commands do not know go up to the top, where --device is;
    // what nothing takes is kept to be refused in our own words.
    m_app->fallthrough();
    // Subcommands copy this setting and the fallthrough from their parent when they are created,
    // so both must be set before any command is added.
    m_app->allow_extras();
    // The root has no synopsis and an empty run, so a bare "tessaly" ends in "missing command".
    m_root = std::make_unique<Command>(m_app.get(), nullptr, std::vector<std::string>{}, Command::Run{});
    m_root->Option("--device", "DIR", kDeviceHelp, &m_device);
}

// Defined here because destroying the app needs its full type, which the CLI11 header brings in.
CommandLine::~CommandLine() = default;

// Returns 0 for help, 2 for a refused line and otherwise what the command returned. Several things
// can be wrong at once, so the order decides what is said: unknown words, then parser errors other
// than a missing argument, then the bindings, then misplaced options, then whatever was held back.
int CommandLine::Run(int argc, char **argv)
{
    // What the parser refused, when the bindings cannot say it better.
    std::optional<std::string> refused;
    // Set when a required argument is absent. That complaint waits for the bindings, which word it
    // better or find an earlier fault.
    bool missing = false;
    try {
        m_app->parse(argc, argv);
    } catch (const CLI::CallForHelp &) {
        const std::string help = m_root->Chosen().Help();
        std::fputs(help.c_str(), stdout);
        return 0;
    } catch (const CLI::ArgumentMismatch &error) {
        // The one place the parser's own text is read: it starts with the
        // name of the option that ran out of values.
        const std::string what = error.what();
        // A text such as "--name: ..." becomes "--name needs a value". Without a colon the whole
        // text is kept.
        refused = what.substr(0, what.find(':')) + " needs a value";
    } catch (const CLI::RequiredError &error) {
        refused = error.what();
        missing = true;
    } catch (const CLI::ParseError &error) {
        refused = error.what();
    }
    const Command &chosen = m_root->Chosen();
    // With true, the words left over in subcommands are collected as well as those at the top.
    const std::vector<std::string> extras = m_app->remaining(true);
    if (!extras.empty()) {
        const std::string &first = extras.front();
        if (LooksLikeOption(first))
            return chosen.Refuse("unknown option " + Quoted(first));
        // A command without children can only have been given too many arguments; one with
        // children was probably given a mistyped subcommand.
        return chosen.Refuse((chosen.m_children.empty() ? "unexpected argument " : "unknown command ") +
                             Quoted(first));
    }
    if (refused && !missing)
        return chosen.Refuse(*refused);
    // Ordered from the root down, for example tessaly, calllog, add, so --device is bound before
    // the command's own values.
    std::vector<const Command *> chain;
    for (const Command *c = &chosen; c; c = c->m_parent)
        chain.insert(chain.begin(), c);
    for (const Command *c : chain)
        if (std::optional<std::string> reason = c->Bind())
            return chosen.Refuse(*reason);
    for (const Command *c : chain) {
        const CLI::Option *misplaced = c->FirstGiven();
        // Refuses an option that belongs to a command between the root and the chosen one, unless
        // that command shares its options. An --x of calllog on an "add" line gives "--x cannot be
        // given with add".
        if (c != chain.front() && c != &chosen && !c->m_sharesOptions && misplaced)
            return chosen.RefuseTogether(misplaced->get_name(), chosen.m_app->get_name());
    }
    // Only a missing argument that no binding reported gets this far, in the parser's words.
    if (refused)
        return chosen.Refuse(*refused);
    if (!chosen.m_run)
        return chosen.Refuse("missing command");
    // Done last, so a refused line never changes the device, and before the run, so that the
    // command works on the one named.
    if (m_device)
        Test_SetDevice(m_device->c_str());
    // The command is passed to its own run, which can then ask what was given or refuse the line
    // itself.
    return chosen.m_run(chosen);
}

// ---- Checks --------------------------------------------------------------------

std::string Cli_BadValue(const std::string &value, const std::string &name)
{
    return "bad value " + Quoted(value) + " for " + name;
}

Command::Check Cli_WholeNumber(long least, long most)
{
    return [least, most](const std::string &text) {
        // Eighteen digits always fit a long long, so std::stoll cannot throw. Only digits pass, so
        // a negative number is refused even when least is below zero; "007" is read as 7.
        if (text.empty() || text.size() > 18 ||
            !std::all_of(text.begin(), text.end(), [](unsigned char c) { return c >= '0' && c <= '9'; }))
            return false;
        const long long value = std::stoll(text);
        return value >= least && value <= most;
    };
}

// Never converts the text, so unlike Cli_WholeNumber it sets no limit on length, and leading zeros
// stay part of the value.
Command::Check Cli_Digits()
{
    return [](const std::string &text) {
        return !text.empty() &&
               std::all_of(text.begin(), text.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
    };
}

Command::Check Cli_OneOf(std::vector<std::string> words)
{
    // The words move into the check, which outlives this call. The match is exact, and an empty
    // list refuses everything.
    return [words = std::move(words)](const std::string &text) {
        return std::find(words.begin(), words.end(), text) != words.end();
    };
}
