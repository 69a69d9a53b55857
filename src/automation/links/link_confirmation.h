#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

namespace vantrel {

class Alerts;
class MainLoop;

// The one question a link that changes things asks the user. Tool links and
// Battery Care's charging links share it: one question at a time, and after
// a refusal 60 seconds in which further questions are dropped unasked.
// Main thread only.
class LinkConfirmation {
public:
    struct Question {
        QString title;
        QString informativeText;
        QString defaultButton; // "Don't Allow"
        QString allowButton;   // "Allow"
    };
    // Shows the question and later calls `answer` with true for "Allow".
    using Asker = std::function<void(const Question& question, std::function<void(bool allowed)> answer)>;

    static constexpr double kQuietPeriod = 60.0;

    LinkConfirmation(MainLoop& loop, Asker asker);
    ~LinkConfirmation();

    // Asks as a warning alert with "Don't Allow" (the default) and "Allow".
    static Asker alertAsker(Alerts& alerts);
    // Brings the app to the front before the question shows.
    void setBringToFront(std::function<void()> action) { m_bringToFront = std::move(action); }

    bool isShowing() const { return m_showing; }
    QDateTime quietUntil() const { return m_quietUntil; }

    // Does nothing at all (no question, no completion) while a question is
    // showing or within the quiet period; otherwise asks on the next turn of
    // the loop and hands the answer to `completion`.
    void ask(const QString& title, const QString& actionPhrase, std::function<void(bool allowed)> completion);

    static QString informativeText(const QString& actionPhrase);

private:
    MainLoop& m_loop;
    Asker m_asker;
    std::function<void()> m_bringToFront;
    bool m_showing = false;
    QDateTime m_quietUntil;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vantrel
