// --html of a compare by key, rendered by a real browser (headless Chromium): the page's
// lines are the text verdict's, it asks for nothing from elsewhere, and it renders to a
// picture at a phone's width.
#include <stdint.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli_process.h"

namespace {

const std::string kDir = MORVANIK_VALUES_DIR "/";
const int kToolSeconds = 60;
const int kBrowserSeconds = 120;
/* A phone's viewport, in CSS pixels. */
const int kPhoneWidth = 412, kPhoneHeight = 915;

std::string ReadAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::string> TextLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string Unescaped(std::string text)
{
    const struct {
        const char *entity, *character;
    } kEntities[] = {{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
    for (const auto &entity : kEntities)
        for (size_t at = text.find(entity.entity); at != std::string::npos; at = text.find(entity.entity, at + 1))
            text.replace(at, strlen(entity.entity), entity.character);
    return text;
}

/* The text of every element of class "line" in the document as the browser holds it. */
std::vector<std::string> PageLines(const std::string &dom)
{
    std::vector<std::string> lines;
    for (size_t at = dom.find("<p class=\"line"); at != std::string::npos; at = dom.find("<p class=\"line", at + 1)) {
        size_t start = dom.find('>', at) + 1, end = dom.find("</p>", start);
        lines.push_back(Unescaped(dom.substr(start, end - start)));
    }
    return lines;
}

/* Chromium as the tests run it: headless, nothing fetched or synced, a profile of its own. */
std::vector<std::string> Browser(const std::string &profile)
{
    std::vector<std::string> argv = {MORVANIK_CHROMIUM, "--headless", "--disable-gpu", "--no-first-run",
                                     "--disable-background-networking", "--disable-component-update",
                                     "--disable-sync", "--user-data-dir=" + profile};
    if (geteuid() == 0)
        argv.push_back("--no-sandbox");
    return argv;
}

TEST(HtmlPage, TheBrowserShowsTheTextVerdictLineByLine)
{
    std::string folder = MakeFreshDirectory("html-page");
    std::string page = folder + "/comparison.html";
    ProcessRun run = RunMorvanikCli(
        {"--compare", kDir + "keyed_a.sav", kDir + "keyed_b.zsav", "--key", "id", "--html", page}, kToolSeconds);
    ASSERT_EQ(run.status, 1) << run.err;
    std::string html = ReadAll(page);
    ASSERT_FALSE(html.empty());
    /* Self-contained: no script, nothing loaded from elsewhere. */
    for (const char *outside : {"<script", "src=", "href=", "@import", "url("})
        EXPECT_EQ(html.find(outside), std::string::npos) << outside;
    EXPECT_NE(html.find("name=\"viewport\""), std::string::npos);
    EXPECT_NE(html.find("@media print"), std::string::npos);

    std::vector<std::string> dump = Browser(folder + "/profile-dom");
    dump.insert(dump.end(), {"--dump-dom", "file://" + page});
    ProcessRun dom = RunProcess(dump, kBrowserSeconds);
    ASSERT_EQ(dom.status, 0) << dom.err;
    EXPECT_EQ(PageLines(dom.out), TextLines(run.out));

    std::string picture = folder + "/comparison.png";
    std::vector<std::string> shot = Browser(folder + "/profile-png");
    shot.insert(shot.end(), {"--screenshot=" + picture, "--hide-scrollbars",
                             "--window-size=" + std::to_string(kPhoneWidth) + "," + std::to_string(kPhoneHeight),
                             "file://" + page});
    ProcessRun rendered = RunProcess(shot, kBrowserSeconds);
    ASSERT_EQ(rendered.status, 0) << rendered.err;
    std::string png = ReadAll(picture);
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    /* IHDR: the width and height, big-endian, at bytes 16 and 20 */
    auto word = [&png](size_t at) {
        return (uint32_t)(unsigned char)png[at] << 24 | (uint32_t)(unsigned char)png[at + 1] << 16 |
               (uint32_t)(unsigned char)png[at + 2] << 8 | (uint32_t)(unsigned char)png[at + 3];
    };
    EXPECT_EQ(word(16), (uint32_t)kPhoneWidth);
    EXPECT_EQ(word(20), (uint32_t)kPhoneHeight);
}

}  // namespace
