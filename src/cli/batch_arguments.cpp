/*
 * Turns the words after "--fix" into a BatchArguments record or the first UsageError found, and
 * checks parameter values as the options window checks its edits. parse_batch_arguments walks the
 * words once: sources are kept in order, and each option's value is checked on the spot and stored
 * as a (key, text) pair. with_given later lays those pairs over the Parameters read from the
 * settings file. settings_error checks the file's values that no argument replaces. All three find
 * a parameter's rule through rule_named.
 */
#include "batch_arguments.h"

#include "core/settings/parameter_rules.h"
#include "core/settings/settings_file.h"
#include "core/text/numbers.h"
#include "core/text/trim.h"

#include <algorithm>

namespace calm {

namespace {

// The edits' parameters: the five and the zoom.
const ParameterRule* rule_named(std::string_view key)
{
    // The rules of the five parameters are searched first, then the zoom rule; any other key gives
    // null, which parse_batch_arguments reports as an unknown option when no earlier branch took
    // it.
    for (const auto& rule : parameter_rules)
        if (rule.key == key)
            return &rule;
    return key == zoom_rule.key ? &zoom_rule : nullptr;
}

// What the options window would let the user leave in the edit: typed key
// by key, then the leave check; `name` says where the value came from. The
// length counts for what is typed, not for what the settings file holds, as
// in the window.
std::optional<std::string> parameter_error(const ParameterRule& rule, std::string_view text,
                                           const std::string& name, bool typed_limit)
{
    // An empty value is refused before any character check, so "--name=" with nothing after it
    // reports a missing value.
    if (text.empty())
        return name + " needs a value";
    // Only the command line passes typed_limit; settings_error passes false, so a longer value in
    // the settings file is still checked character by character.
    if (typed_limit && static_cast<int>(text.size()) > rule.max_length)
        return name + " takes at most " + std::to_string(rule.max_length) + " characters";
    std::string typed;
    // Each character is offered together with the text accepted before it, as a keystroke after
    // the earlier ones; the first refused character ends the check with the rule's refusal.
    for (char c : text) {
        if (!accepts_typed(rule, static_cast<unsigned char>(c), typed))
            return name + ": " + std::string(rule.refusal);
        typed += c;
    }
    // A ConversionError from leave_check replaces the rule's refusal with its own message after
    // the name.
    try {
        if (leave_check(rule, std::string(text)).refused)
            return name + ": " + std::string(rule.refusal);
    } catch (const ConversionError& e) {
        return name + ": " + e.what();
    }
    return std::nullopt;
}

// True when the command line set this key; settings_error leaves such keys unchecked because the
// argument replaces them.
bool given(const BatchArguments& arguments, std::string_view key)
{
    return std::any_of(arguments.parameters.begin(), arguments.parameters.end(),
                       [&](const auto& p) { return p.first == key; });
}

} // namespace

std::variant<BatchArguments, UsageError> parse_batch_arguments(const std::vector<std::string>& args)
{
    BatchArguments result;
    bool options_end = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        // A word is a source when it follows "--", is empty, does not start with '-', or is
        // exactly "-".
        if (options_end || arg.empty() || arg[0] != '-' || arg == "-") {
            result.sources.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options_end = true;
            continue;
        }
        // "--name=value" as well as "--name value".
        std::optional<std::string> inline_value;
        // Only long options take "="; for "--jobs=2" the name becomes "--jobs" and the value "2",
        // while "-j=2" keeps its whole text and is reported as an unknown option.
        if (arg.rfind("--", 0) == 0) {
            const auto eq = arg.find('=');
            if (eq != std::string::npos) {
                inline_value = arg.substr(eq + 1);
                arg.resize(eq);
            }
        }
        // The inline value comes first; otherwise the next word is consumed even if it starts with
        // a dash. At the end of the list there is no value.
        auto value = [&]() -> std::optional<std::string> {
            if (inline_value)
                return inline_value;
            if (i + 1 < args.size())
                return args[++i];
            return std::nullopt;
        };
        // A switch refuses an inline value, so "--overwrite=1" is an error rather than being read
        // as on.
        auto flag = [&](bool& target) -> std::optional<UsageError> {
            if (inline_value)
                return UsageError{arg + " takes no value"};
            target = true;
            return std::nullopt;
        };
        std::optional<UsageError> error;
        if (arg == "-o" || arg == "--output" || arg == "-d" || arg == "--output-folder") {
            const auto v = value();
            // An empty name is refused whether it came inline or as the next word.
            if (!v || v->empty())
                return UsageError{arg + " needs a file name"};
            (arg == "-o" || arg == "--output" ? result.output : result.output_folder) = *v;
        } else if (arg == "-j" || arg == "--jobs") {
            const auto v = value();
            // Only the exact texts "1" and "2" are accepted, so " 2" or "02" is a usage error.
            if (!v || (*v != "1" && *v != "2"))
                return UsageError{arg + " takes 1 or 2"};
            result.jobs = *v == "1" ? 1 : 2;
        } else if (arg == "--overwrite") {
            error = flag(result.overwrite);
        } else if (arg == "-q" || arg == "--quiet") {
            error = flag(result.quiet);
        } else if (arg == "--optzoom" || arg == "--crop") {
            const bool optzoom = arg == "--optzoom";
            const auto v = value();
            const bool valid = v && (optzoom ? (*v == "0" || *v == "1" || *v == "2")
                                             : (*v == "keep" || *v == "black"));
            if (!valid)
                return UsageError{arg + (optzoom ? " takes 0 (off), 1 (static) or 2 (adaptive)"
                                                 : " takes keep or black")};
            // Stored under the option name without its dashes ("optzoom" or "crop"), the keys
            // with_given looks for.
            result.parameters.emplace_back(arg.substr(2), *v);
        } else if (arg == "--path") {
            const auto v = value();
            const auto path = v ? camera_path_named(*v) : std::nullopt;
            if (!path)
                return UsageError{arg + " takes steady or vidstab"};
            // Stored in canonical form, whichever spelling camera_path_named accepted.
            result.parameters.emplace_back(camera_path_key,
                                           *path == CameraPath::steady ? "steady" : "vidstab");
        } else if (arg == "--analysis") {
            const auto v = value();
            if (!v || (*v != "full" && *v != "1080p"))
                return UsageError{arg + " takes full or 1080p"};
            result.parameters.emplace_back(analysis_key, *v);
        } else if (arg == "--tripod") {
            bool tripod = false;
            error = flag(tripod);
            result.parameters.emplace_back("tripod", "1");
        } else if (arg.rfind("--", 0) == 0 && rule_named(arg.substr(2))) {
            const ParameterRule& rule = *rule_named(arg.substr(2));
            const auto v = value();
            if (!v)
                return UsageError{arg + " needs a value"};
            // A value pasted with blanks around it means the value.
            const std::string text(trimmed(*v));
            // Blanks around the value are already trimmed, and the typed length limit applies as
            // in the window.
            if (auto problem = parameter_error(rule, text, arg, true))
                return UsageError{*problem};
            result.parameters.emplace_back(std::string(rule.key), text);
        } else {
            return UsageError{"unknown option " + arg};
        }
        // flag reports through error, so a switch's mistake is returned only after its branch has
        // run.
        if (error)
            return *error;
    }
    // The checks that involve several options run only after every word has been read.
    if (result.sources.empty())
        return UsageError{"--fix needs at least one SOURCE"};
    if (!result.output.empty() && result.sources.size() != 1)
        return UsageError{"--output names the target of exactly one SOURCE"};
    if (!result.output.empty() && !result.output_folder.empty())
        return UsageError{"--output and --output-folder cannot be used together"};
    return result;
}

Parameters with_given(Parameters base, const BatchArguments& arguments)
{
    // The pairs are applied in order, so an option given twice keeps its last text.
    for (const auto& [key, text] : arguments.parameters) {
        if (const ParameterRule* rule = rule_named(key))
            base.*rule->text = text;
        else if (key == "optzoom")
            base.optzoom = static_cast<AutoZoom>(text[0] - '0');
        else if (key == "crop")
            base.crop = text == "black" ? Borders::black : Borders::keep;
        else if (key == "tripod")
            base.tripod = true;
        else if (key == camera_path_key)
            base.camera_path = camera_path_named(text).value_or(CameraPath::vidstab);
        else if (key == analysis_key)
            base.analysis_at_1080p = text == "1080p";
    }
    return base;
}

std::optional<UsageError> settings_error(const Parameters& values, const std::string& path,
                                         const BatchArguments& arguments)
{
    // The same rules as rule_named, in the same order, so the first bad value reported follows
    // that order.
    std::vector<const ParameterRule*> rules;
    for (const auto& rule : parameter_rules)
        rules.push_back(&rule);
    rules.push_back(&zoom_rule);
    for (const ParameterRule* rule : rules) {
        if (given(arguments, rule->key))
            continue;
        const std::string& text = values.*rule->text;
        const std::string name =
            "the settings file " + path + ": " + std::string(rule->key) + "=" + text;
        // The trimmed text is checked without the typed length limit, while the message quotes the
        // value as the file holds it.
        if (auto problem = parameter_error(*rule, trimmed(text), name, false))
            return UsageError{*problem};
    }
    if (!given(arguments, camera_path_key)) {
        // The camera path is read from the settings file itself rather than from values.
        const std::string text = camera_path_text(path);
        if (!camera_path_named(text))
            return UsageError{"the settings file " + path + ": " + camera_path_key + "=" + text +
                              " is not steady or vidstab"};
    }
    return std::nullopt;
}

} // namespace calm
