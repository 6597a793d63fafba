#include "probe.h"

#include "core/converter/converter_build.h"
#include "core/converter/runner.h"
#include "input_description.h"
#include "media_streams.h"
#include "probe_parse.h"

namespace calm {

namespace {

// Keeps the output exactly as the converter wrote it: every chunk once, in
// order, nothing trimmed or left out. Where the pipe splits the text must
// not matter: "Duration:" can end one read and " 00:01:10.52," start the
// next, and a read may well repeat text that came before.
class ProbeUse final : public ConverterUse
{
  public:
    ProbeUse(MediaInfo& info, const std::string& path) : info_(info), path_(path) {}

    int digit() const override { return 1; }
    bool time_limited() const override { return true; }
    void started() override { output_.clear(); }
    Verdict chunk(std::string_view chunk, std::string&) override
    {
        output_.append(chunk);
        return Verdict::go_on;
    }
    // The converter ends with a failure status here (it was given no output
    // file), so only the description decides.
    bool ended(const ExitStatus&, std::string& code) override
    {
        return read_probe_output(output_, path_, info_, code);
    }

  private:
    MediaInfo& info_;
    const std::string& path_;
    std::string output_;
};

} // namespace

bool read_probe_output(std::string_view output, const std::string& path, MediaInfo& info,
                       std::string& code)
{
    std::string why;
    const auto text = input_description(output, path, Followed::by_nothing_indented, why);
    if (!text) {
        code = unclear_description(why);
        return false;
    }
    info.streams = parse_media_streams(*text);
    info.converter_configuration = converter_configuration(output);
    return parse_media_description(*text, info, code);
}

std::string unclear_description(const std::string& why)
{
    return "The converter's description of the file cannot be trusted: its tags or its name "
           "hold lines that read as the converter's own (" +
           why + ")";
}

bool probe_media(std::string& code, const std::string& path, MediaInfo& info,
                 const Environment& env)
{
    ProbeUse use(info, path);
    return run_converter(use, CommandLine(converter_path(env)).text(" -i ").file(path), code, env);
}

} // namespace calm
