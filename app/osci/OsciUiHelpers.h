// Small helpers the oscilloscope's windows share.
#pragma once

#include "MachineManager.h"
#include "ModelTexts.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QString>

#include <type_traits>

namespace osciui {

// Height of the strip of the oscilloscope toolbar.
inline constexpr int kToolBarHeight = 33;

// The text of a language key.
inline QString Text(const char* key) { return ModelText(QString::fromLatin1(key)); }

// The folder of the open project's file; empty without a project.
inline QString ProjectFolder()
{
    const QString path = GetMachineManager()->GetProjectPath();
    return path.isEmpty() ? QString() : QFileInfo(path).absolutePath();
}

// Tags a control with its template id (property "ctrlId", object name "ctrl<id>") and, with a
// language key, gives it that key's text (a group box as its title).
template <class W>
W* WithId(W* widget, int id, const char* key = nullptr)
{
    widget->setProperty("ctrlId", id);
    widget->setObjectName(QStringLiteral("ctrl%1").arg(id));
    if (key) {
        const QString text = ModelText(QString::fromLatin1(key));
        if constexpr (std::is_same_v<W, QGroupBox>)
            widget->setTitle(text);
        else if constexpr (requires(W * w) { w->setText(QString()); })
            widget->setText(text);
    }
    return widget;
}

} // namespace osciui
