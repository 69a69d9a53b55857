#include "tools/color_picker/page/color_export_sheet.h"

#include "kit/ui/brand_colors.h"
#include "kit/ui/widgets.h"
#include "platform/core/user_defaults.h"
#include "tools/color_picker/model/palette_importer.h"
#include "tools/color_picker/picking/color_picker_store.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QSaveFile>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vantrel {
namespace {

constexpr char kFormatKey[] = "colorPickerExportFormat";
const std::array<ColorFormat, 6> kValueFormats{ColorFormat::hex,   ColorFormat::rgb, ColorFormat::hsl,
                                               ColorFormat::oklch, ColorFormat::lab, ColorFormat::displayP3};

ColorFormat startingValueFormat(ExportChoice choice) {
    return choice.text == ExportFormat::tailwind4 ? ColorFormat::oklch : ColorFormat::hex;
}

} // namespace

QString exportTitle(ExportChoice choice) {
    if (!choice.text)
        return QStringLiteral("Apple Color List (.clr)");
    switch (*choice.text) {
    case ExportFormat::cssVariables: return QStringLiteral("CSS Variables");
    case ExportFormat::tailwind4: return QStringLiteral("Tailwind CSS v4 (@theme)");
    case ExportFormat::tailwind3: return QStringLiteral("Tailwind CSS v3 (config)");
    case ExportFormat::swiftUI: return QStringLiteral("SwiftUI");
    case ExportFormat::designTokens: return QStringLiteral("Design Tokens JSON (W3C 2025.10)");
    case ExportFormat::designTokensHex: return QStringLiteral("Design Tokens JSON (HEX values)");
    case ExportFormat::plainText: return QStringLiteral("Plain Text");
    }
    return {};
}

ExportState restoreExport(const QString& storedName) {
    if (storedName == QLatin1String("clr"))
        return {ExportChoice{std::nullopt}, ColorFormat::hex};
    const ExportChoice choice{exportFormatFromRaw(storedName).value_or(ExportFormat::cssVariables)};
    return {choice, startingValueFormat(choice)};
}

QString rememberedName(ExportChoice choice) { return choice.text ? rawValue(*choice.text) : QStringLiteral("clr"); }

ExportState chosen(const ExportState& before, ExportChoice choice) {
    return {choice, choice.text ? startingValueFormat(choice) : before.valueFormat};
}

QString proposedExportName(ExportChoice choice, const QString& paletteName) {
    if (choice.text)
        return exportFileName(*choice.text, paletteName);
    QString name;
    for (QChar c : paletteName)
        name += (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.category() == QChar::Other_Control)
                    ? QLatin1Char('-')
                    : c;
    if (name.trimmed().isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("palette");
    return name + QStringLiteral(".clr");
}

ColorExportSheet::ColorExportSheet(ColorPickerStore& store, UserDefaults* defaults, Palette palette, ChooseSavePath choose,
                                   QWidget* parent)
    : QDialog(parent), m_store(store), m_defaults(defaults), m_palette(std::move(palette)), m_choose(std::move(choose)) {
    setObjectName(QStringLiteral("exportSheet"));
    setFixedWidth(640);
    if (!m_choose)
        m_choose = [this](const QString& proposed) -> std::optional<QString> {
            const QString path = QFileDialog::getSaveFileName(this, QString(), proposed);
            return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
        };
    m_state = restoreExport(defaults ? defaults->string(QString::fromLatin1(kFormatKey)) : QString());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    rebuild();
}

void ColorExportSheet::choose(ExportChoice choice) {
    if (choice == m_state.choice)
        return;
    m_state = chosen(m_state, choice);
    if (m_defaults)
        m_defaults->setValue(QString::fromLatin1(kFormatKey), rememberedName(choice));
    rebuild();
}

void ColorExportSheet::setValueFormat(ColorFormat format) {
    m_state.valueFormat = format;
    rebuild();
}

void ColorExportSheet::setPrefixes(bool on) {
    m_prefixes = on;
    rebuild();
}

QString ColorExportSheet::exportText() const {
    if (!m_state.choice.text)
        return {};
    return writeExport(m_palette, *m_state.choice.text, m_state.valueFormat, m_store.settings().options(), m_prefixes);
}

void ColorExportSheet::copy() {
    if (!m_state.choice.text)
        return;
    std::optional<ColorValue> first;
    if (!m_palette.swatches.empty())
        first = m_palette.swatches.front().color;
    m_store.copyToClipboard(exportText(), m_palette.name + QStringLiteral(" as ") + exportTitle(m_state.choice), first);
}

void ColorExportSheet::save() {
    const auto path = m_choose(proposedExportName(m_state.choice, m_palette.name));
    if (!path)
        return;
    if (!m_state.choice.text) {
        if (auto written = ColorListFile::write(m_palette, *path); !written) {
            m_problem = written.error().message;
            rebuild();
            return;
        }
    } else {
        QSaveFile file(*path);
        const QByteArray bytes = exportText().toUtf8();
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
            m_problem = QStringLiteral("The file couldn't be saved: ") + file.errorString();
            rebuild();
            return;
        }
    }
    m_problem.reset();
    accept();
}

void ColorExportSheet::rebuild() {
    if (m_body) {
        m_body->hide();
        m_body->setParent(nullptr);
        m_body->deleteLater();
    }
    m_body = new QWidget;
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* title = new TextLabel(QStringLiteral("Export “") + m_palette.name + QStringLiteral("”"), TextStyle::title2);
    title->setTextStyle(TextStyle::title2, QFont::DemiBold);
    column->addWidget(title);

    auto* controls = new QHBoxLayout;
    controls->setSpacing(12);
    auto* format = new QComboBox;
    format->setObjectName(QStringLiteral("exportFormat"));
    format->setAccessibleName(QStringLiteral("Format"));
    std::vector<ExportChoice> choices;
    for (ExportFormat f : kExportFormats)
        choices.push_back({f});
    choices.push_back({std::nullopt});
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (!choices[i].text)
            format->insertSeparator(format->count());
        format->addItem(exportTitle(choices[i]), int(i));
        if (choices[i] == m_state.choice)
            format->setCurrentIndex(format->count() - 1);
    }
    connect(format, &QComboBox::activated, this, [this, format, choices](int index) {
        const ExportChoice c = choices[std::size_t(format->itemData(index).toInt())];
        QMetaObject::invokeMethod(this, [this, c] { choose(c); }, Qt::QueuedConnection);
    });
    controls->addWidget(format);
    const std::optional<ExportFormat> text = m_state.choice.text;
    if (text && usesValueFormat(*text)) {
        auto* values = new QComboBox;
        values->setObjectName(QStringLiteral("valueFormat"));
        values->setAccessibleName(QStringLiteral("Values"));
        for (ColorFormat f : kValueFormats) {
            values->addItem(displayName(f));
            if (f == m_state.valueFormat)
                values->setCurrentIndex(values->count() - 1);
        }
        connect(values, &QComboBox::activated, this, [this](int index) {
            const ColorFormat f = kValueFormats[std::size_t(index)];
            QMetaObject::invokeMethod(this, [this, f] { setValueFormat(f); }, Qt::QueuedConnection);
        });
        controls->addWidget(values);
    }
    if (text == ExportFormat::cssVariables || text == ExportFormat::tailwind4) {
        auto* prefixes = new QCheckBox(QStringLiteral("Palette name in each name"));
        prefixes->setObjectName(QStringLiteral("prefixes"));
        prefixes->setChecked(m_prefixes);
        connect(prefixes, &QCheckBox::toggled, this,
                [this](bool on) { QMetaObject::invokeMethod(this, [this, on] { setPrefixes(on); }, Qt::QueuedConnection); });
        controls->addWidget(prefixes);
    }
    controls->addStretch(1);
    column->addLayout(controls);

    auto* detail = new TextLabel(text ? summary(*text)
                                      : QStringLiteral("Apple's own colour list format, read back by AppKit in Vantrel's checks "
                                                       "with names, Display P3 and alpha intact."),
                                 TextStyle::caption, Tone::secondary);
    detail->setWraps(true);
    column->addWidget(detail);

    auto* preview = new TextLabel(
        text ? exportText()
             : QString::number(m_palette.swatches.size()) +
                   QStringLiteral(" colours with their names, in sRGB or Display P3. Open it from the colour panel's ⋯ menu, "
                                  "or in apps that read colour lists."));
    preview->setObjectName(QStringLiteral("exportPreview"));
    preview->setContentsMargins(10, 10, 10, 10);
    preview->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    preview->setWraps(true);
    preview->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (text) {
        QFont mono = textFont(TextStyle::callout);
        mono.setFamily(QStringLiteral("monospace"));
        mono.setStyleHint(QFont::Monospace);
        preview->setFontExplicit(mono);
        auto* scroll = new QScrollArea;
        scroll->setWidget(preview);
        scroll->setWidgetResizable(true);
        scroll->setFixedHeight(260);
        column->addWidget(scroll);
    } else {
        preview->setMinimumHeight(80);
        column->addWidget(preview);
    }
    if (m_problem) {
        auto* problem = new TextLabel(*m_problem, TextStyle::body);
        problem->setObjectName(QStringLiteral("exportProblem"));
        problem->setColor(brand::warning());
        problem->setWraps(true);
        column->addWidget(problem);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* done = new KitButton(QStringLiteral("Done"), ButtonStyle::standard);
    connect(done, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(done);
    if (text) {
        auto* copyButton = new KitButton(QStringLiteral("Copy"), ButtonStyle::standard);
        connect(copyButton, &QPushButton::clicked, this, [this] { copy(); });
        buttons->addWidget(copyButton);
    }
    auto* saveButton = new KitButton(QStringLiteral("Save to File"), ButtonStyle::prominent);
    saveButton->setDefault(true);
    connect(saveButton, &QPushButton::clicked, this, [this] { QMetaObject::invokeMethod(this, [this] { save(); }, Qt::QueuedConnection); });
    buttons->addWidget(saveButton);
    column->addLayout(buttons);
    layout()->addWidget(m_body);
}

} // namespace vantrel
