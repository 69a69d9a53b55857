#include "platform/input/sim_keyboard_layouts.h"

#include "kit/base/main_loop.h"
#include "platform/input/key_codes.h"

namespace vantrel {

namespace {

const QChar kDeadMark(0x01);

QString dead(const QString& accent) { return QString(QString(kDeadMark) + accent); }

using Layout = SimKeyboardLayouts::Layout;

void set(Layout& layout, std::uint16_t code, QString base, QString shift, QString option = {},
         QString shiftOption = {}) {
    layout.keys[code] = SimKeyboardLayouts::Key{{std::move(base), std::move(shift), std::move(option),
                                                 std::move(shiftOption)}};
}

// Keys that type the same on every layout: control characters for the
// editing and function keys, the keypad.
void addCommonKeys(Layout& l) {
    const QString ret = QStringLiteral("\r");
    set(l, keycode::kReturn, ret, ret, ret, ret);
    const QString tab = QStringLiteral("\t");
    set(l, keycode::kTab, tab, tab, tab, tab);
    set(l, keycode::kSpace, " ", " ", QString(QChar(0x00A0)), QString(QChar(0x00A0)));
    const QString del(QChar(0x08));
    set(l, keycode::kDelete, del, del, del, del);
    const QString esc(QChar(0x1B));
    set(l, keycode::kEscape, esc, esc, esc, esc);
    const QString enter(QChar(0x03));
    set(l, keycode::kKeypadEnter, enter, enter, enter, enter);
    const QString fwd(QChar(0x7F));
    set(l, keycode::kForwardDelete, fwd, fwd, fwd, fwd);
    const std::pair<std::uint16_t, char16_t> control[] = {
        {keycode::kHome, 0x01},      {keycode::kEnd, 0x04},        {keycode::kPageUp, 0x0B},
        {keycode::kPageDown, 0x0C},  {keycode::kLeftArrow, 0x1C},  {keycode::kRightArrow, 0x1D},
        {keycode::kUpArrow, 0x1E},   {keycode::kDownArrow, 0x1F},
    };
    for (auto [code, ch] : control) {
        const QString s(QChar{ch});
        set(l, code, s, s, s, s);
    }
    const std::uint16_t functionKeys[] = {
        keycode::kF1,  keycode::kF2,  keycode::kF3,  keycode::kF4,  keycode::kF5,  keycode::kF6,  keycode::kF7,
        keycode::kF8,  keycode::kF9,  keycode::kF10, keycode::kF11, keycode::kF12, keycode::kF13, keycode::kF14,
        keycode::kF15, keycode::kF16, keycode::kF17, keycode::kF18, keycode::kF19, keycode::kF20,
    };
    const QString fn(QChar(0x10));
    for (auto code : functionKeys) set(l, code, fn, fn, fn, fn);
    const std::pair<std::uint16_t, const char*> keypad[] = {
        {65, "."}, {67, "*"}, {69, "+"}, {75, "/"}, {78, "-"}, {81, "="}, {82, "0"}, {83, "1"},
        {84, "2"}, {85, "3"}, {86, "4"}, {87, "5"}, {88, "6"}, {89, "7"}, {91, "8"}, {92, "9"},
    };
    for (auto [code, text] : keypad) set(l, code, text, text, text, text);
}

void addLetters(Layout& l, const char* letters, const std::uint16_t* codes, int count) {
    for (int i = 0; i < count; ++i) {
        const QString lower(QChar(letters[i]));
        set(l, codes[i], lower, lower.toUpper());
    }
}

const std::uint16_t kLetterCodes[] = {
    keycode::kA, keycode::kB, keycode::kC, keycode::kD, keycode::kE, keycode::kF, keycode::kG,
    keycode::kH, keycode::kI, keycode::kJ, keycode::kK, keycode::kL, keycode::kM, keycode::kN,
    keycode::kO, keycode::kP, keycode::kQ, keycode::kR, keycode::kS, keycode::kT, keycode::kU,
    keycode::kV, keycode::kW, keycode::kX, keycode::kY, keycode::kZ,
};

void addAccentCompositions(Layout& l) {
    struct Row {
        const char16_t* accent;
        const char* bases;
        const char16_t* composed;
    };
    const Row rows[] = {
        {u"´", "aeiouAEIOU", u"áéíóúÁÉÍÓÚ"},
        {u"`", "aeiouAEIOU", u"àèìòùÀÈÌÒÙ"},
        {u"ˆ", "aeiouAEIOU", u"âêîôûÂÊÎÔÛ"},
        {u"^", "aeiouAEIOU", u"âêîôûÂÊÎÔÛ"},
        {u"˜", "anoANO", u"ãñõÃÑÕ"},
        {u"¨", "aeiouyAEIOU", u"äëïöüÿÄËÏÖÜ"},
    };
    for (const auto& row : rows) {
        const QString accent = QString::fromUtf16(row.accent);
        const QString composed = QString::fromUtf16(row.composed);
        for (int i = 0; row.bases[i]; ++i) l.compositions.insert(QString(accent + QChar(row.bases[i])), composed.mid(i, 1));
    }
}

Layout makeUS() {
    Layout l;
    l.id = SimKeyboardLayouts::kUS;
    addCommonKeys(l);
    addLetters(l, "abcdefghijklmnopqrstuvwxyz", kLetterCodes, 26);
    const std::tuple<std::uint16_t, const char*, const char*> row[] = {
        {keycode::k1, "1", "!"}, {keycode::k2, "2", "@"}, {keycode::k3, "3", "#"}, {keycode::k4, "4", "$"},
        {keycode::k5, "5", "%"}, {keycode::k6, "6", "^"}, {keycode::k7, "7", "&"}, {keycode::k8, "8", "*"},
        {keycode::k9, "9", "("}, {keycode::k0, "0", ")"}, {keycode::kMinus, "-", "_"},
        {keycode::kEqual, "=", "+"}, {keycode::kLeftBracket, "[", "{"}, {keycode::kRightBracket, "]", "}"},
        {keycode::kBackslash, "\\", "|"}, {keycode::kSemicolon, ";", ":"}, {keycode::kQuote, "'", "\""},
        {keycode::kComma, ",", "<"}, {keycode::kPeriod, ".", ">"}, {keycode::kSlash, "/", "?"},
        {keycode::kGrave, "`", "~"},
    };
    for (auto [code, base, shift] : row) set(l, code, base, shift);
    // The option layer: a few characters and the five accent dead keys.
    auto option = [&](std::uint16_t code, QString text) { l.keys[code].levels[2] = std::move(text); };
    option(keycode::kE, dead(QStringLiteral("´")));
    option(keycode::kGrave, dead(QStringLiteral("`")));
    option(keycode::kI, dead(QStringLiteral("ˆ")));
    option(keycode::kN, dead(QStringLiteral("˜")));
    option(keycode::kU, dead(QStringLiteral("¨")));
    option(keycode::kA, QStringLiteral("å"));
    option(keycode::kS, QStringLiteral("ß"));
    option(keycode::kC, QStringLiteral("ç"));
    option(keycode::kO, QStringLiteral("ø"));
    option(keycode::k2, QStringLiteral("™"));
    option(keycode::kG, QStringLiteral("©"));
    addAccentCompositions(l);
    return l;
}

Layout makeBritish() {
    Layout l = makeUS();
    l.id = SimKeyboardLayouts::kBritish;
    set(l, keycode::k3, "3", QStringLiteral("£"), "#");
    set(l, keycode::kIsoSection, QStringLiteral("§"), QStringLiteral("±"));
    set(l, keycode::kGrave, "`", "~", dead(QStringLiteral("`")));
    return l;
}

Layout makeGerman() {
    Layout l;
    l.id = SimKeyboardLayouts::kGerman;
    addCommonKeys(l);
    // QWERTZ: the Y and Z positions are swapped.
    addLetters(l, "abcdefghijklmnopqrstuvwxzy", kLetterCodes, 26);
    const std::tuple<std::uint16_t, const char16_t*, const char16_t*> row[] = {
        {keycode::k1, u"1", u"!"}, {keycode::k2, u"2", u"\""}, {keycode::k3, u"3", u"§"},
        {keycode::k4, u"4", u"$"}, {keycode::k5, u"5", u"%"}, {keycode::k6, u"6", u"&"},
        {keycode::k7, u"7", u"/"}, {keycode::k8, u"8", u"("}, {keycode::k9, u"9", u")"},
        {keycode::k0, u"0", u"="}, {keycode::kMinus, u"ß", u"?"}, {keycode::kLeftBracket, u"ü", u"Ü"},
        {keycode::kRightBracket, u"+", u"*"}, {keycode::kSemicolon, u"ö", u"Ö"},
        {keycode::kQuote, u"ä", u"Ä"}, {keycode::kBackslash, u"#", u"'"}, {keycode::kComma, u",", u";"},
        {keycode::kPeriod, u".", u":"}, {keycode::kSlash, u"-", u"_"}, {keycode::kGrave, u"<", u">"},
    };
    for (auto [code, base, shift] : row) set(l, code, QString::fromUtf16(base), QString::fromUtf16(shift));
    // Dead keys without any modifier: the circumflex and the acute/grave key.
    set(l, keycode::kIsoSection, dead(QStringLiteral("^")), QStringLiteral("°"));
    set(l, keycode::kEqual, dead(QStringLiteral("´")), dead(QStringLiteral("`")));
    auto option = [&](std::uint16_t code, QString text) { l.keys[code].levels[2] = std::move(text); };
    option(keycode::kL, QStringLiteral("@"));
    option(keycode::kE, QStringLiteral("€"));
    option(keycode::k5, QStringLiteral("["));
    option(keycode::k6, QStringLiteral("]"));
    option(keycode::k7, QStringLiteral("|"));
    option(keycode::k8, QStringLiteral("{"));
    option(keycode::k9, QStringLiteral("}"));
    option(keycode::kU, dead(QStringLiteral("¨")));
    option(keycode::kN, dead(QStringLiteral("˜")));
    addAccentCompositions(l);
    return l;
}

} // namespace

SimKeyboardLayouts::SimKeyboardLayouts(MainLoop& loop, const QString& initial) : m_loop(loop) {
    for (Layout l : {makeUS(), makeBritish(), makeGerman()}) m_layouts.insert(l.id, l);
    m_current = m_layouts.contains(initial) ? initial : QString(kUS);
}

QString SimKeyboardLayouts::currentInputSourceID() const {
    std::lock_guard lock(m_mutex);
    return m_current;
}

QStringList SimKeyboardLayouts::inputSourceIDs() const {
    std::lock_guard lock(m_mutex);
    return m_layouts.keys();
}

bool SimKeyboardLayouts::selectInputSource(const QString& id) {
    std::vector<int> tokens;
    {
        std::lock_guard lock(m_mutex);
        if (!m_layouts.contains(id)) return false;
        if (m_current == id) return true;
        m_current = id;
        for (const auto& entry : m_observers) tokens.push_back(entry.first);
    }
    for (int token : tokens) {
        // Looked up again on delivery: an observer removed meanwhile is not called.
        m_loop.post([this, token] {
            std::function<void()> observer;
            {
                std::lock_guard lock(m_mutex);
                auto it = m_observers.find(token);
                if (it == m_observers.end()) return;
                observer = it->second;
            }
            observer();
        });
    }
    return true;
}

void SimKeyboardLayouts::setLayoutDataMissing(bool missing) {
    std::lock_guard lock(m_mutex);
    m_dataMissing = missing;
}

std::optional<QString> SimKeyboardLayouts::translate(std::uint16_t keyCode, KeyAction action,
                                                     std::uint32_t modifierState,
                                                     std::uint32_t& deadKeyState) const {
    std::lock_guard lock(m_mutex);
    if (m_dataMissing) return std::nullopt;
    const Layout& layout = m_layouts[m_current];
    auto it = layout.keys.find(keyCode);
    if (it == layout.keys.end()) {
        deadKeyState = 0;
        return QString();
    }
    const bool shift = modifierState & kShiftState;
    const bool option = modifierState & kOptionState;
    const int level = (shift ? 1 : 0) + (option ? 2 : 0);
    QString text = it->second.levels[level];
    if (text.isEmpty() && option) text = it->second.levels[shift ? 1 : 0];
    const bool isDead = text.startsWith(kDeadMark);
    if (isDead) text = text.mid(1);
    if ((modifierState & kCapsLockState) && !shift && text.size() == 1 && text.at(0).isLetter())
        text = text.toUpper();

    if (action == KeyAction::Display) return text;

    if (deadKeyState != 0) {
        const QString accent{QChar(char16_t(deadKeyState))};
        deadKeyState = 0;
        if (isDead) return QString(accent + text);
        if (text == QStringLiteral(" ")) return accent;
        auto composed = layout.compositions.find(QString(accent + text));
        if (composed != layout.compositions.end()) return composed.value();
        return QString(accent + text);
    }
    if (isDead && text.size() == 1) {
        deadKeyState = text.at(0).unicode();
        return QString();
    }
    return text;
}

int SimKeyboardLayouts::addInputSourceObserver(std::function<void()> observer) {
    std::lock_guard lock(m_mutex);
    const int token = m_nextToken++;
    m_observers.emplace(token, std::move(observer));
    return token;
}

void SimKeyboardLayouts::removeInputSourceObserver(int token) {
    std::lock_guard lock(m_mutex);
    m_observers.erase(token);
}

} // namespace vantrel
