#pragma once

// The level HUD: one rounded panel near the bottom of a screen with a large
// symbol, a title, an optional detail and an optional level bar. No queue:
// every show updates the same view in place and restarts the hide timer.

#include "kit/base/main_loop.h"
#include "kit/ui/look.h"

#include <QObject>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace vantrel {

class FloatingPanel;
class PanelFader;
class SymbolView;
class TextLabel;

// What the HUD shows. A field counts as changed only when its value differs.
class HudModel {
public:
    HudModel();

    QString symbol() const { return m_symbol; }
    DynamicColor tint() const { return m_tint; }
    QString title() const { return m_title; }
    std::optional<QString> detail() const { return m_detail; }
    std::optional<double> level() const { return m_level; }
    DynamicColor levelTint() const { return m_levelTint; }

    void setSymbol(const QString& v);
    void setTint(const DynamicColor& v);
    void setTitle(const QString& v);
    void setDetail(const std::optional<QString>& v);
    void setLevel(const std::optional<double>& v);
    void setLevelTint(const DynamicColor& v);

    // Called after each real change.
    std::function<void()> onChange;
    int changeCount() const { return m_changes; }

    // The level bar's fill, 0…1.
    static double clampedLevel(double level) { return std::clamp(level, 0.0, 1.0); }
    // The spoken form: title, and the detail when present.
    QString announcement() const;

private:
    template <class T>
    void assign(T& field, const T& value);

    QString m_symbol;
    DynamicColor m_tint;
    QString m_title;
    std::optional<QString> m_detail;
    std::optional<double> m_level;
    DynamicColor m_levelTint;
    int m_changes = 0;
};

// The HUD's content, reading every field from the model.
class HudView : public QWidget {
    Q_OBJECT
public:
    explicit HudView(HudModel& model, QWidget* parent = nullptr);
    void refresh();

    SymbolView* symbolView() const { return m_symbol; }
    TextLabel* titleLabel() const { return m_title; }
    TextLabel* detailLabel() const { return m_detail; }
    QWidget* levelBar() const { return m_bar; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    HudModel& m_model;
    SymbolView* m_symbol;
    TextLabel* m_title;
    TextLabel* m_detail;
    QWidget* m_bar;
};

struct HudRequest {
    QString title;
    QString symbol;
    DynamicColor tint;
    std::optional<QString> detail;
    std::optional<double> level;
    DynamicColor levelTint;
    QPointer<QScreen> screen; // none: the screen under the pointer
    double duration = 1.5;
};

class VantrelHUD : public QObject {
    Q_OBJECT
public:
    explicit VantrelHUD(MainLoop& loop, const DisplayPreferences* preferences = nullptr,
                        std::function<QScreen*()> screenUnderPointer = {}, QObject* parent = nullptr);
    ~VantrelHUD() override;

    void show(const HudRequest& request);
    void hide();

    const HudModel& model() const { return m_model; }
    FloatingPanel* panel() const { return m_panel; }
    HudView* view() const { return m_view; }
    bool isPanelVisible() const;

    // Where the HUD of this fitting size goes in a screen's visible area.
    static QRect frameFor(QSize fitting, const QRect& visible);

private:
    bool reduceMotion() const { return m_preferences && m_preferences->reduceMotion; }

    MainLoop& m_loop;
    const DisplayPreferences* m_preferences;
    std::function<QScreen*()> m_screenUnderPointer;
    HudModel m_model;
    FloatingPanel* m_panel = nullptr;
    HudView* m_view = nullptr;
    std::unique_ptr<PanelFader> m_fader;
    ScopedTimer m_hideTask;
};

} // namespace vantrel
