/*
 * Holds the man page's section of figures to what the catalogue gives. The page in the source tree
 * is read whole and compared with itself after its section is rewritten, so a change to the
 * catalogue fails the first test until the page is rewritten too. The other tests need no file:
 * one looks up each catalogue row in the generated section, the other rewrites a small page made
 * up on the spot.
 */
#include "formats/ManPage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "request/Catalogue.h"

namespace kestravo {
namespace {

std::string manPage() {
    // A file that cannot be opened gives an empty string, which the first test reports as a
    // missing section.
    std::ifstream in(std::string(KESTRAVO_SOURCE_DIR) + "/doc/kestravo.1", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The man page holds the section the catalogue writes, as it writes it
// today: rewrite it with build/kestravo-man-figures doc/kestravo.1.
TEST(ManPage, HoldsTheCataloguesSectionOfFigures) {
    const std::string page = manPage();
    // This has to come first: withFiguresSection gives a page without the section back unchanged,
    // so the comparison below would pass on it.
    ASSERT_NE(page.find(kFiguresSectionStart), std::string::npos)
        << "no section of figures in doc/kestravo.1";
    EXPECT_EQ(withFiguresSection(page), page) << "doc/kestravo.1 differs from the catalogue: run "
                                                 "build/kestravo-man-figures doc/kestravo.1";
}

TEST(ManPage, SectionNamesEveryKeyAndWhatItsNullMeans) {
    const std::string section = figuresManSection();
    for (const catalogue::Row& r : catalogue::rows()) {
        const std::string tag = ".TP\n.B " + std::string(catalogue::key(r.figure)) + "\n";
        EXPECT_NE(section.find(tag), std::string::npos) << catalogue::key(r.figure);
        if (!r.null.empty()) {
            const std::size_t at = section.find(tag);
            // After the last row there is no further .TP; next is then npos, and the substr below
            // runs to the section's end.
            const std::size_t next = section.find(".TP", at + 1);
            EXPECT_NE(section.substr(at, next - at).find("Null: "), std::string::npos)
                << catalogue::key(r.figure);
        }
    }
}

TEST(ManPage, RewritingLeavesTheRestOfThePageAsItIs) {
    const std::string page = "before\n" + std::string(kFiguresSectionStart) + "stale\n" +
                             std::string(kFiguresSectionEnd) + "after\n";
    EXPECT_EQ(withFiguresSection(page), "before\n" + figuresManSection() + "after\n");
    EXPECT_EQ(withFiguresSection("no section\n"), "no section\n");
}

}  // namespace
}  // namespace kestravo
