#include "kit/base/text_folding.h"

#include "kit/testing/test_environment.h"

#include <gtest/gtest.h>

using namespace vantrel;

TEST(FoldForSearch, CaseDiacriticsAndCompatibilityFormsFold) {
    struct Case {
        QString text;
        QString folded;
    };
    const Case cases[] = {
        {"Hello World", "hello world"},
        {QString::fromUtf8("Café"), "cafe"},
        {QString::fromUtf8("ÅNGSTRÖM"), "angstrom"},
        {QString::fromUtf8("\uFB01le"), "file"},            // the "fi" ligature
        {QString::fromUtf8("\uFF21\uFF22"), "ab"},         // full-width letters
        {QString::fromUtf8("\u0915\u093F"), QString::fromUtf8("\u0915\u093F")}, // a vowel sign is a letter part, kept
    };
    for (const Case& c : cases) EXPECT_EQ(foldForSearch(c.text), c.folded) << c.text.toStdString();
}
