#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace vantrel {

class DbusBus;

struct SavePanelRequest {
    QString proposedName;
    // File name extensions the saved file may have, without the dot ("pdf"); empty: any.
    QStringList allowedTypes;
    bool operator==(const SavePanelRequest&) const = default;
};

// The modal "Save" panel and the file viewer's reveal. Main thread only.
class SavePanel {
public:
    virtual ~SavePanel() = default;
    // The path the user chose, or none when the panel was cancelled.
    virtual std::optional<QString> runModal(const SavePanelRequest& request) = 0;
    // Shows the file selected in the file viewer.
    virtual void reveal(const QString& path) = 0;
};

// Answers from a queue and records what was asked: an answer is a path
// (absolute, or a name placed in `folder`) or none for Cancel. Once the
// queue is empty it confirms the proposed name in `folder`, or cancels when
// there is no folder.
class ScriptedSavePanel final : public SavePanel {
public:
    explicit ScriptedSavePanel(QString folder = {}) : m_folder(std::move(folder)) {}

    std::optional<QString> runModal(const SavePanelRequest& request) override;
    void reveal(const QString& path) override { m_revealed.push_back(path); }

    void enqueueAnswer(std::optional<QString> answer) { m_answers.push_back(std::move(answer)); }
    const std::vector<SavePanelRequest>& shown() const { return m_shown; }
    const QStringList& revealed() const { return m_revealed; }

private:
    QString inFolder(const QString& name) const;

    QString m_folder;
    std::deque<std::optional<QString>> m_answers;
    std::vector<SavePanelRequest> m_shown;
    QStringList m_revealed;
};

// The desktop's: a Qt file dialog, and the file manager's ShowItems on the
// session bus at `sessionAddress` (org.freedesktop.FileManager1), else the
// folder opened. The bus is reached only when something is revealed.
std::unique_ptr<SavePanel> makeDesktopSavePanel(QString sessionAddress);

// Selects the file in the desktop's file manager; false when no file manager answered.
bool showItemInFileManager(const DbusBus& bus, const QString& path);

} // namespace vantrel
