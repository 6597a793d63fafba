// The desktop entry offers the program for the files its drop routine takes,
// by the system's own table of types (shared-mime-info), and hands the
// chosen file to `calmora FILE`. The metainfo that software centres read
// names that entry, the same types and this version.
#include "core/media/video_extensions.h"
#include "core/text/ascii_case.h"
#include "fake_converter.h"

#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace calm {
namespace {

std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, separator);)
        if (!part.empty())
            out.push_back(part);
    return out;
}

// "Key=value" lines of the file, the last one winning.
std::map<std::string, std::string> entry_keys(const std::string& text)
{
    std::map<std::string, std::string> out;
    for (const auto& line : split(text, '\n'))
        if (const auto eq = line.find('='); eq != std::string::npos)
            out[line.substr(0, eq)] = line.substr(eq + 1);
    return out;
}

const std::string app_id = "io.github.calmora.calmora";
const std::string desktop_entry = CALM_SOURCE_DIR "/data/" + app_id + ".desktop";
const std::string metainfo = CALM_SOURCE_DIR "/data/" + app_id + ".metainfo.xml";

// The texts of every <tag ...>text</tag> in the file, in order.
std::vector<std::string> element_texts(const std::string& xml, const std::string& tag)
{
    std::vector<std::string> out;
    const std::regex element("<" + tag + R"((\s[^>]*)?>([^<]*)</)" + tag + ">");
    for (std::sregex_iterator i(xml.begin(), xml.end(), element), end; i != end; ++i)
        out.push_back((*i)[2]);
    return out;
}

const std::string mime_folder = "/usr/share/mime/";

// Types whose glob is exactly "*.ext", from globs2 lines "50:video/mp4:*.mp4".
std::set<std::string> types_of_extension(const std::string& ext)
{
    std::set<std::string> out;
    for (const auto& line : split(test::read_file(mime_folder + "globs2"), '\n')) {
        const auto fields = split(line, ':');
        if (fields.size() >= 3 && fields[2] == "*." + ext)
            out.insert(fields[1]);
    }
    return out;
}

// An alias names its type: "video/avi video/x-msvideo".
std::string canonical_type(const std::string& type)
{
    for (const auto& line : split(test::read_file(mime_folder + "aliases"), '\n')) {
        const auto fields = split(line, ' ');
        if (fields.size() == 2 && fields[0] == type)
            return fields[1];
    }
    return type;
}

TEST(DesktopEntry, OpensTheVideoTypesTheProgramTakesAndNothingElse)
{
    const auto keys = entry_keys(test::read_file(desktop_entry));
    EXPECT_EQ(keys.at("Exec"), "calmora %f");
    std::set<std::string> offered;
    for (const auto& t : split(keys.at("MimeType"), ';'))
        offered.insert(canonical_type(t));

    std::set<std::string> taken;
    for (const auto& ext : listed_extensions()) {
        SCOPED_TRACE(ext);
        const auto types = types_of_extension(ascii_lower(ext));
        ASSERT_FALSE(types.empty()) << "the system knows no type for it";
        bool covered = false;
        for (const auto& t : types) {
            taken.insert(t);
            covered = covered || offered.count(t) > 0;
        }
        EXPECT_TRUE(covered) << "not offered";
    }
    for (const auto& t : offered)
        EXPECT_TRUE(taken.count(t) > 0) << t << " is offered, but its files are not taken";
}

TEST(DesktopEntry, MetainfoNamesTheEntryItsTypesAndThisRelease)
{
    const std::string xml = test::read_file(metainfo);
    EXPECT_EQ(element_texts(xml, "id"), std::vector<std::string>{app_id});
    EXPECT_EQ(element_texts(xml, "launchable"), std::vector<std::string>{app_id + ".desktop"});
    EXPECT_EQ(element_texts(xml, "binary"), std::vector<std::string>{"calmora"});

    const auto entry_types = split(entry_keys(test::read_file(desktop_entry)).at("MimeType"), ';');
    EXPECT_EQ(element_texts(xml, "mediatype"), entry_types);

    // The newest release, as the changelog's first line gives it.
    std::smatch release;
    ASSERT_TRUE(std::regex_search(xml, release, std::regex(R"re(<release version="([^"]+)")re")));
    EXPECT_EQ(release[1], CALM_VERSION);
    const std::string changelog = test::read_file(CALM_SOURCE_DIR "/data/changelog");
    EXPECT_EQ(changelog.substr(0, changelog.find('\n')),
              "calmora (" CALM_VERSION ") unstable; urgency=medium");

    // Each screenshot is one of docs/, by its address in the repository.
    const auto images = element_texts(xml, "image");
    EXPECT_FALSE(images.empty());
    const std::string repository = "https://github.com/calmora/calmora/raw/main/";
    for (const auto& image : images) {
        SCOPED_TRACE(image);
        ASSERT_EQ(image.rfind(repository, 0), 0u);
        EXPECT_FALSE(
            test::read_file(CALM_SOURCE_DIR "/" + image.substr(repository.size())).empty());
    }
}

} // namespace
} // namespace calm
