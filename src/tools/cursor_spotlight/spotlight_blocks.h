#pragma once

#include "tools/cursor_spotlight/cursor_spotlight.h"

#include <QWidget>
#include <functional>
#include <vector>

class QVBoxLayout;

namespace vantrel {

class CursorSpotlightStore;
class KeyboardLayouts;
class ShortcutRegistry;

// "55%", "26 pt": halves away from zero.
QString pointsLabel(double value);
QString percentLabel(double value);
// "After 1 second", "After 5 seconds".
QString idleChoiceLabel(int seconds);
// "1.6 seconds".
QString keySecondsLabel(double seconds);
// The "Show clicks" detail for a mode.
QString showClicksDetail(SpotlightMode mode);

// A titled card of rows; the rows bring their own insets.
class PointerGroup final : public QWidget {
    Q_OBJECT
public:
    explicit PointerGroup(const QString& title, QWidget* parent = nullptr);
    void addRow(QWidget* row);
    void addDivider();

private:
    QVBoxLayout* m_rows;
};

// A settings group on the store: rebuilt when what it shows changes shape
// (mode, switches, problems), refreshed in place otherwise, so a slider being
// dragged is never replaced under the pointer.
class SpotlightBlock : public QWidget {
    Q_OBJECT
public:
    SpotlightBlock(CursorSpotlightStore& store, QWidget* parent = nullptr);
    void refresh();

protected:
    virtual QString shapeKey() const = 0;
    virtual void build(PointerGroup* group) = 0;
    virtual QString groupTitle() const = 0;
    // Writes one change into a copy of the settings and assigns it back.
    void edit(const std::function<void(CursorSpotlightSettings&)>& change);
    QWidget* sliderRow(const QString& title, const std::optional<QString>& detail, const std::optional<QString>& info,
                       std::function<double(const SpotlightStyle&)> get, std::function<void(SpotlightStyle&, double)> set,
                       double lower, double upper, std::optional<double> step, std::function<QString(double)> format);
    QWidget* colourWell(const QString& label, std::function<RGBA()> get, std::function<void(RGBA)> set);
    void onRefresh(std::function<void()> work) { m_refreshers.push_back(std::move(work)); }

    CursorSpotlightStore& m_store;

private:
    void rebuild();
    QString m_shape;
    QWidget* m_content = nullptr;
    std::vector<std::function<void()>> m_refreshers;
};

class HaloBlock final : public SpotlightBlock {
public:
    using SpotlightBlock::SpotlightBlock;
protected:
    QString shapeKey() const override { return {}; }
    QString groupTitle() const override { return QStringLiteral("Halo"); }
    void build(PointerGroup* group) override;
};

class SpotlightDimBlock final : public SpotlightBlock {
public:
    using SpotlightBlock::SpotlightBlock;
protected:
    QString shapeKey() const override { return {}; }
    QString groupTitle() const override { return QStringLiteral("Spotlight"); }
    void build(PointerGroup* group) override;
};

class ClicksBlock final : public SpotlightBlock {
public:
    using SpotlightBlock::SpotlightBlock;
protected:
    QString shapeKey() const override;
    QString groupTitle() const override { return QStringLiteral("Click Effects"); }
    void build(PointerGroup* group) override;
};

class CursorBehaviourBlock final : public SpotlightBlock {
public:
    using SpotlightBlock::SpotlightBlock;
protected:
    QString shapeKey() const override;
    QString groupTitle() const override { return QStringLiteral("Cursor Behaviour"); }
    void build(PointerGroup* group) override;
};

class SpotlightShortcutsBlock final : public SpotlightBlock {
public:
    SpotlightShortcutsBlock(CursorSpotlightStore& store, const KeyboardLayouts* layouts, ShortcutRegistry* owners,
                            QWidget* parent = nullptr);
protected:
    QString shapeKey() const override;
    QString groupTitle() const override { return QStringLiteral("Shortcuts"); }
    void build(PointerGroup* group) override;
private:
    const KeyboardLayouts* m_layouts;
    ShortcutRegistry* m_owners;
};

} // namespace vantrel
