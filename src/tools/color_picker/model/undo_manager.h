#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QUndoStack;

namespace vantrel {

// Undo and redo stacks of named steps. A step registered while undoing lands on the
// redo stack, and one registered while redoing on the undo stack, so steps re-register themselves.
// Given the window's QUndoStack, the steps live there instead, as one named command each.
class UndoManager {
public:
    explicit UndoManager(QUndoStack* stack = nullptr);
    ~UndoManager();
    UndoManager(const UndoManager&) = delete;
    UndoManager& operator=(const UndoManager&) = delete;

    void registerUndo(std::function<void()> step);
    // Names the step registered last.
    void setActionName(const QString& name);

    bool canUndo() const;
    bool canRedo() const;
    QString undoActionName() const;
    QString redoActionName() const;
    void undo();
    void redo();
    QUndoStack* stack() const { return m_stack; }

private:
    struct Step {
        std::function<void()> run;
        QString name;
    };
    enum class Mode { normal, undoing, redoing };
    class Command;
    friend class Command;
    void flushPending() const;
    // Runs a command's step; the step it registers meanwhile is caught into `mirror`.
    void runCaught(Mode mode, const std::function<void()>& step, std::function<void()>* mirror);

    QUndoStack* m_stack = nullptr;
    std::vector<Step> m_undo;
    std::vector<Step> m_redo;
    Mode m_mode = Mode::normal;
    std::vector<Step>* m_lastStack = nullptr;
    // On a QUndoStack: the step waiting for its name, and where a command's mirror step goes.
    mutable std::unique_ptr<Step> m_pending;
    std::function<void()>* m_catch = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vantrel
