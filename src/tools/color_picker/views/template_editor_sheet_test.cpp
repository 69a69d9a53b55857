#include "tools/color_picker/views/template_editor_sheet.h"

#include "kit/ui/view_test_support.h"
#include "tools/color_picker/views/color_picker_test_support.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

const ColorValue kRed{RGBSpace::sRGB, 1, 0, 0, 1};

struct TemplateEditorTest : ::testing::Test {
    ColorPickerTestSupport t;
    ColorPickerStore& store = *t.store;
    QStringList names() {
        QStringList out;
        for (const auto& f : store.settings().templates)
            out << f.name;
        return out;
    }
};

TEST_F(TemplateEditorTest, ProblemsInOrderAndSaveFollowsThem) {
    TemplateEditorSheet sheet(store, {QUuid::createUuid(), QStringLiteral("New Format"), QStringLiteral("#{hex}")});
    struct Case { const char* body; QStringList problems; };
    const std::vector<Case> cases{
        {"{{hex}} and { hex }", {}},
        {"{format:oklch}", {}},
        {"\n\n", {}},
        {"{HEX}", {"{HEX} isn't a placeholder Vantrel knows."}},
        {"{format:OKLCH}", {"{format:OKLCH} isn't a placeholder Vantrel knows."}},
        {"{}", {"\u201C{}\u201D is empty or has a brace inside.", "{} isn't a placeholder Vantrel knows."}},
        {"a } b", {"A \u201C}\u201D has no matching \u201C{\u201D. Use }} for a literal brace."}},
        {"{hex} {r", {"A \u201C{\u201D is never closed. Use {{ for a literal brace."}},
        {"{x} } {y}", {"{x} isn't a placeholder Vantrel knows.",
                       "A \u201C}\u201D has no matching \u201C{\u201D. Use }} for a literal brace.",
                       "{y} isn't a placeholder Vantrel knows."}},
        {"  \t ", {"The template is empty."}},
        {"", {"The template is empty."}},
    };
    for (const Case& c : cases) {
        sheet.setBody(QString::fromUtf8(c.body));
        EXPECT_EQ(sheet.problems(), c.problems) << c.body;
    }
    sheet.setBody(QStringLiteral("{} and {HEX} then }"));
    showAt(&sheet, 560);
    EXPECT_FALSE(findButton(&sheet, QStringLiteral("Save"))->isEnabled());
    EXPECT_TRUE(showsText(&sheet, QStringLiteral("{HEX} isn't a placeholder Vantrel knows.")));
    sheet.setBody(QStringLiteral("bg-[#{hex}]"));
    showAt(&sheet, 560);
    EXPECT_TRUE(findButton(&sheet, QStringLiteral("Save"))->isEnabled());
    EXPECT_TRUE(showsText(&sheet, QStringLiteral("bg-[#1A68EA]")));
}

TEST_F(TemplateEditorTest, PreviewFollowsTheSettings) {
    ColorPickerSettings s = store.settings();
    s.precision = 3;
    s.uppercaseHex = false;
    struct Case { const char* body; const char* preview; };
    for (const Case& c : {Case{"{rf}", "1"}, Case{"{a}", "1"}, Case{"{hex}", "ff0000"}, Case{"{{hex}}", "{hex}"},
                          Case{"{ hex }", "ff0000"}, Case{"{name}", "Brand Blue"}, Case{"{nope}", "{nope}"},
                          Case{"{format:rgb}", "rgb(255, 0, 0)"}})
        EXPECT_EQ(templatePreview(s, QString::fromLatin1(c.body), kRed), QString::fromLatin1(c.preview)) << c.body;
    s.uppercaseHex = true;
    EXPECT_EQ(templatePreview(s, QStringLiteral("{hex}"), kRed), QStringLiteral("FF0000"));
}

TEST_F(TemplateEditorTest, NewFormatIsAppendedAndEditKeepsItsPlace) {
    const QStringList before = names();
    ASSERT_GE(before.size(), 2);
    const CopyTemplate fresh{QUuid::createUuid(), QStringLiteral("New Format"), QStringLiteral("#{hex}")};
    {
        TemplateEditorSheet sheet(store, fresh);
        EXPECT_FALSE(sheet.isExisting());
        EXPECT_TRUE(showsText(&sheet, QStringLiteral("New Format")));
        // A placeholder goes at the end, wherever the cursor is.
        auto* body = sheet.findChild<QPlainTextEdit*>(QStringLiteral("templateBody"));
        QTextCursor cursor = body->textCursor();
        cursor.setPosition(0);
        body->setTextCursor(cursor);
        sheet.insertPlaceholder(QStringLiteral("format:hex"));
        EXPECT_EQ(sheet.body(), QStringLiteral("#{hex}{format:hex}"));
        sheet.setName(QStringLiteral("   "));
        showAt(&sheet, 560);
        sheet.save();
    }
    EXPECT_EQ(names(), before + QStringList{QStringLiteral("Format")});
    EXPECT_EQ(store.settings().templates.back().body, QStringLiteral("#{hex}{format:hex}"));
    // Editing the first keeps it first, with its spaces.
    const CopyTemplate first = store.settings().templates.front();
    TemplateEditorSheet edit(store, first);
    EXPECT_TRUE(edit.isExisting());
    EXPECT_TRUE(showsText(&edit, QStringLiteral("Edit Format")));
    edit.setName(QStringLiteral(" Tailwind "));
    edit.save();
    EXPECT_EQ(store.settings().templates.front().name, QStringLiteral(" Tailwind "));
    EXPECT_EQ(store.settings().templates.front().id, first.id);
    EXPECT_EQ(store.settings().templates.size(), std::size_t(before.size() + 1));
    // Cancel changes nothing; a body with problems cannot be saved.
    TemplateEditorSheet cancelled(store, fresh);
    const ColorPickerSettings kept = store.settings();
    cancelled.setBody(QStringLiteral("{oops"));
    cancelled.save();
    cancelled.reject();
    EXPECT_EQ(store.settings(), kept);
}

} // namespace
