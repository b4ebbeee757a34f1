// The map page as written: the library put inline where nothing in it can end
// its element or ask for a file beside the page, the data where no '<' can,
// the page's policy on what it may load, and the times its control steps
// through.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "assess/Answer.h"
#include "formats/PlumeHtml.h"

namespace kestravo {
namespace {

// The question is filled into the same Answer that assess writes to. A fault is only recorded by
// EXPECT_EQ, so the answer is returned even then.
Answer answerAt(double lat, double lon, double bearing, std::optional<double> timeHours = std::nullopt) {
    Answer a;
    a.question.scenario = {20, 15};
    a.question.groundZero = {lat, lon, bearing};
    a.question.fallout.timeHours = timeHours;
    EXPECT_EQ(assess(a.question, a), EffectsFault::None);
    return a;
}

// Gives an empty string when `from` is missing, but everything up to the text's end when only `to`
// is missing. A caller that goes on to check that something is absent must first check that the
// result is not empty.
std::string between(const std::string& text, const std::string& from, const std::string& to) {
    const std::size_t start = text.find(from);
    if (start == std::string::npos) return {};
    const std::size_t end = text.find(to, start + from.size());
    return text.substr(start + from.size(),
                       end == std::string::npos ? std::string::npos : end - start - from.size());
}

TEST(MapPage, TheLibraryIsInlineAndCannotEndItsElementOrAskForItsSourceMap) {
    MapPageRequest page;
    // Both forms of the source map comment are tried, the line comment in the script and the block
    // comment in the style sheet, each with code after it to show that no more than the comment is
    // dropped.
    page.leafletJs = "var a = '</script><b>';\n//# sourceMappingURL=leaflet-src.js.map\nvar after = 1;";
    page.leafletCss = ".x{}\n/*# sourceMappingURL=leaflet.css.map */\n.y{}";
    const std::string html = plumeHtml(answerAt(1, 2, 90), std::nullopt, 6, std::nullopt, {}, page);
    // Inside a JavaScript string <\/ means the same as </, while the HTML parser no longer sees an
    // end tag in it. The library therefore runs unchanged.
    EXPECT_NE(html.find("var a = '<\\/script><b>';"), std::string::npos);
    EXPECT_NE(html.find("var after = 1;"), std::string::npos);
    EXPECT_NE(html.find(".y{}"), std::string::npos);
    EXPECT_EQ(html.find("sourceMappingURL"), std::string::npos);
    // Every marker of the template filled, and a marker in the library left as it is.
    for (const char* marker :
         {"@TITLE@", "@DATA@", "@LEAFLET_JS@", "@LEAFLET_CSS@", "@CONTENT_SECURITY_POLICY@"})
        EXPECT_EQ(html.find(marker), std::string::npos) << marker;
    // Filling the markers one after another over the whole page could put the data in here as
    // well, in the middle of the library's own text.
    page.leafletJs = "/* @DATA@ */";
    const std::string kept = plumeHtml(answerAt(1, 2, 90), std::nullopt, 6, std::nullopt, {}, page);
    EXPECT_NE(kept.find("/* @DATA@ */"), std::string::npos);
}

TEST(MapPage, TheDataHoldsNoAngleBracketThatCouldEndItsScript) {
    // The popups are HTML: their tags reach the page as JSON escapes.
    const std::string html =
        plumeHtml(answerAt(1, 2, 90), std::nullopt, 6, std::nullopt, {}, MapPageRequest{});
    // The element's own end tag closes the excerpt, so a raw </script> within the data would cut
    // it short there.
    const std::string data =
        between(html, "<script type=\"application/json\" id=\"plume-data\">", "</script>");
    ASSERT_FALSE(data.empty());
    EXPECT_EQ(data.find('<'), std::string::npos);
    EXPECT_NE(data.find("\\u003cstrong>"), std::string::npos);
}

// What may load follows from the address's host. {s} becomes the wildcard *, a host that cannot be
// written into the policy leaves just its scheme, a relative path allows file: and any host, and
// without tiles or with an unreadable scheme data: alone remains. Each expected text ends with the
// attribute's closing quote, as the excerpt runs up to the tag's >, so the images' rule must also
// be the policy's last.
TEST(MapPage, ThePolicyLetsInOnlyTheTilesHost) {
    const struct {
        std::optional<std::string> tiles;
        const char* images;
    } cases[] = {
        {std::nullopt, "img-src data:\""},
        {std::string(kDefaultTilesUrl), "img-src data: https://tile.openstreetmap.org\""},
        {std::string("https://{s}.tiles.example.org/{z}/{x}/{y}.png"),
         "img-src data: https://*.tiles.example.org\""},
        {std::string("http://{server}.example.org/{z}/{x}/{y}.png"), "img-src data: http:\""},
        {std::string("tiles/{z}/{x}/{y}.png"), "img-src data: file: *\""},
        // A quote or a blank in the host cannot reach the attribute or the policy.
        {std::string("https://a\"b c/{z}/{x}/{y}.png"), "img-src data: https:\""},
        {std::string("java script://x/{z}.png"), "img-src data:\""},
    };
    for (const auto& c : cases) {
        MapPageRequest page;
        page.tilesUrl = c.tiles;
        const std::string html = plumeHtml(answerAt(1, 2, 90), std::nullopt, 6, std::nullopt, {}, page);
        // The attribute's entities read back, as a browser reads them.
        std::string policy = between(html, "http-equiv=\"Content-Security-Policy\" content=\"", ">");
        for (std::size_t at = policy.find("&apos;"); at != std::string::npos; at = policy.find("&apos;"))
            policy.replace(at, 6, "'");
        // With the apostrophes read back, an & still here would be some other entity, such as an
        // escaped quote from the address.
        EXPECT_EQ(policy.find_first_of("&<"), std::string::npos) << policy;
        EXPECT_TRUE(policy.starts_with("default-src 'none'; ")) << policy;
        EXPECT_TRUE(policy.ends_with(c.images)) << policy;
        // The page's data says null exactly when no address was given; an address whose scheme is
        // refused by the policy is still not null.
        EXPECT_EQ(html.find("\"tiles\":null") != std::string::npos, !c.tiles);
    }
}

TEST(MapPage, TheTimesRunFromTheLawsEarliestToTheirLatestWithTheIsochronesAndTheTimeAsked) {
    // 0.25 and 6000 lie outside the range on either side. The checks on the first and last hour
    // show that they do not stretch it.
    for (const std::optional<double> asked : {std::optional<double>(), std::optional<double>(7.25),
                                              std::optional<double>(0.25), std::optional<double>(6000)}) {
        const std::vector<double> hours = mapPageHours(asked);
        EXPECT_TRUE(std::is_sorted(hours.begin(), hours.end()));
        // In a sorted list equal values are neighbours, so this finds any duplicate.
        EXPECT_EQ(std::adjacent_find(hours.begin(), hours.end()), hours.end());
        EXPECT_EQ(hours.front(), 0.5);
        EXPECT_EQ(hours.back(), 5000);
        for (const double h : {1.0, 2.0, 3.0, 6.0, 12.0, 24.0, 48.0})
            EXPECT_NE(std::find(hours.begin(), hours.end(), h), hours.end()) << h;
        if (asked && *asked >= 0.5 && *asked <= 5000) {
            EXPECT_NE(std::find(hours.begin(), hours.end(), *asked), hours.end());
        }
    }
}

TEST(MapPage, ItStartsAtTheTimeAskedOrAtOneHour) {
    // The page stores an index into its hours, not an hour. Reading up to the brace also requires
    // it to be the last member of its object.
    const auto start = [](const std::string& html) { return between(html, "\"start\":", "}"); };
    const auto stepAt = [](double h) {
        // The list must be built with the same time asked as the page's, since an added 7.25 moves
        // every later hour one step on. One hour stands for no time asked.
        const std::vector<double> hours = mapPageHours(h == 1 ? std::nullopt : std::optional<double>(h));
        return std::to_string(std::find(hours.begin(), hours.end(), h) - hours.begin());
    };
    EXPECT_EQ(start(plumeHtml(answerAt(1, 2, 90), std::nullopt, 6, std::nullopt, {}, MapPageRequest{})),
              stepAt(1));
    EXPECT_EQ(start(plumeHtml(answerAt(1, 2, 90, 7.25), std::nullopt, 6, std::nullopt, {}, MapPageRequest{})),
              stepAt(7.25));
}

}  // namespace
}  // namespace kestravo
