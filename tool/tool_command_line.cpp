#include "tool/tool_command_line.h"

#include <CLI/CLI.hpp>

#ifndef LUMETRA_VERSION
#define LUMETRA_VERSION "0"
#endif

namespace lumetra {
namespace {
// The first word of a command other than the live saver's that is one of the
// command's long options written with a single dash; empty when there is none.
std::string singleDashLongOption(CLI::App& app, CLI::App& run, int argc, const char* const* argv)
{
    const std::vector<std::string> words = saverArguments(app, run, argc, const_cast<char**>(argv));
    if (words.empty() || words[0] == run.get_name())
        return "";
    const std::vector<CLI::App*> named =
        app.get_subcommands([&](const CLI::App* command) { return command->get_name() == words[0]; });
    if (named.empty())
        return "";
    CLI::App* command = named.front();
    for (std::size_t i = 1; i < words.size() && words[i] != "--"; ++i) {
        const std::string& word = words[i];
        if (word.size() > 2 && word[0] == '-' && word[1] != '-' &&
            command->get_option_no_throw("-" + word.substr(0, word.find('='))) != nullptr)
            return word.substr(0, word.find('='));
    }
    return "";
}

// What an ExtrasError leaves: the words that no option took, in the order
// given (CLI11's own message lists them last first). A first word that names
// no command is said to be no command, since the live saver took it as its own.
std::string unexpectedWords(CLI::App& app, int argc, const char* const* argv)
{
    std::vector<std::string> extras = app.remaining();
    for (CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; })) {
        if (extras.empty())
            extras = command->remaining();
    }
    if (extras.empty())
        return "unexpected arguments";
    const std::string first = argc > 1 ? argv[1] : "";
    if (extras.front() == first && !first.empty() && first[0] != '-') {
        std::string names;
        for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; }))
            names += (names.empty() ? "" : ", ") + command->get_name();
        return first + ": not a command (" + names + ")";
    }
    std::string words;
    for (const std::string& word : extras)
        words += " " + word;
    return (extras.size() > 1 ? "The following arguments were not expected:" : "The following argument was not expected:") +
           words;
}

// The help, with what an option cannot go with said in its description
// rather than on its own line beside the option's name.
class ToolHelpFormatter : public CLI::Formatter {
public:
    std::string make_option_opts(const CLI::Option* opt) const override
    {
        std::string out;
        if (opt->get_type_size() != 0) {
            if (!opt->get_type_name().empty())
                out += " " + get_label(opt->get_type_name());
            if (opt->get_expected_max() == CLI::detail::expected_max_vector_size)
                out += " ...";
            if (opt->get_required())
                out += " " + get_label("REQUIRED");
        }
        return out;
    }
    std::string make_option_desc(const CLI::Option* opt) const override
    {
        std::string out = opt->get_description();
        const char* lead = " (not with ";
        for (const CLI::Option* other : opt->get_excludes()) {
            out += lead + other->get_name();
            lead = ", ";
        }
        return opt->get_excludes().empty() ? out : out + ")";
    }
};
} // namespace

ToolCommandLine parseToolCommandLine(int argc, const char* const* argv)
{
    ToolCommandLine line;
    CLI::App app{"Lumetra: a geometric screen saver.", "lumetra"};
    app.set_version_flag("--version", "lumetra " LUMETRA_VERSION);
    app.formatter(std::make_shared<ToolHelpFormatter>());

    RunOptions renderOptions, traceOptions, settingsOptions, runOptions;

    CLI::App* render = app.add_subcommand("render", "Run the saver headless and write the window as a PNG");
    render->add_option("--out", line.outPath, "The PNG file to write; - for standard output")->required()->type_name("FILE.png");
    addRunOptions(*render, renderOptions, true);
    addTextOption(*render, "--jobs", renderOptions.jobsText,
                  "Threads that compress the PNG, 1 to " + std::to_string(mostJobs) +
                      " (default: the cores it may run on)")
        ->type_name("N");

    CLI::App* trace = app.add_subcommand("trace", "Run the saver headless and print every event, one per line");
    addRunOptions(*trace, traceOptions, true);

    CLI::App* settings = app.add_subcommand("settings", "Show the stored settings as the saver loads them");
    addTextOption(*settings, "--settings", settingsOptions.settingsFile, "Settings file to read")->type_name("FILE");

    CLI::App* config =
        app.add_subcommand("config", "The configuration dialog: show the settings, or change them and press OK");
    addConfigOptions(*config, line.config);

    CLI::App* run = addRunCommand(app, runOptions, line.live);

    CLI::App* xscreensaver = app.add_subcommand(
        "xscreensaver", "Put Lumetra into the list of savers in ~/.xscreensaver (add), or take it out (remove)");
    std::string xscreensaverAction;
    xscreensaver->add_option("ACTION", xscreensaverAction, "add or remove")
        ->required()
        ->check(CLI::IsMember({"add", "remove"}));

    if (argc > 1 && !app.get_subcommands([&](const CLI::App* command) { return command->get_name() == argv[1]; })
                         .empty())
        line.commandName = argv[1];

    // Only the live saver takes its long options with one dash, as XScreenSaver
    // writes them; elsewhere "-out" is no option, and is said to be one.
    if (const std::string word = singleDashLongOption(app, *run, argc, argv); !word.empty()) {
        line.exitStatus = toolUsageError;
        line.error = word + ": not an option; the long options take two dashes (-" + word + ")";
        return line;
    }

    try {
        parseCommandLine(app, *run, argc, const_cast<char**>(argv));
    } catch (const CLI::CallForHelp&) {
        line.output = app.help();
        return line;
    } catch (const CLI::CallForVersion& e) {
        line.output = std::string(e.what()) + "\n";
        return line;
    } catch (const CLI::ExtrasError&) {
        line.exitStatus = toolUsageError;
        line.error = unexpectedWords(app, argc, argv);
        return line;
    } catch (const CLI::ParseError& e) {
        line.exitStatus = toolUsageError;
        line.error = e.what();
        return line;
    }

    if (config->parsed()) {
        line.command = ToolCommand::Config;
        return line;
    }
    if (xscreensaver->parsed()) {
        line.command = ToolCommand::XScreenSaver;
        line.xscreensaver = xscreensaverAction == "add" ? XScreenSaverAction::Add : XScreenSaverAction::Remove;
        return line;
    }
    // With no command the saver runs live, so one of these has been parsed.
    if (render->parsed()) {
        line.command = ToolCommand::Render;
        line.options = renderOptions;
    } else if (trace->parsed()) {
        line.command = ToolCommand::Trace;
        line.options = traceOptions;
    } else if (settings->parsed()) {
        line.command = ToolCommand::Settings;
        line.options = settingsOptions;
    } else {
        line.command = ToolCommand::Run;
        line.options = runOptions;
    }
    if (line.command == ToolCommand::Render && line.outPath.empty())
        line.error = "--out: the file name is empty";
    if (!line.error.empty() || !finishRunOptions(line.options, line.error)) {
        line.command = ToolCommand::None;
        line.exitStatus = toolUsageError;
    }
    return line;
}

} // namespace lumetra
