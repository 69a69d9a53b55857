#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace vantrel {

// The frame of every card of the Battery Care page: a headline with an
// optional information button, a subtitle, the content in a soft box.
QWidget* careCard(const QString& title, const std::optional<QString>& subtitle, const std::optional<QString>& info,
                  QWidget* content);

} // namespace vantrel
