#pragma once

#include "errordisplay.h"
#include "linkopener.h"
#include "savedialog.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace tarvelon::testing {

struct ShownBox {
    QString title;
    QString text;
    MessageBoxes::Icon icon;
    MessageBoxes::Buttons buttons;
};

// Records every box instead of showing it, and answers with `answer`.
class RecordingMessageBoxes final : public MessageBoxes {
public:
    Answer show(const QString& title, const QString& text, Icon icon, Buttons buttons) override
    {
        shown.append({title, text, icon, buttons});
        return answer;
    }

    QList<ShownBox> shown;
    Answer answer = Answer::Ok;
};

// Answers the save dialog with `answer` (nothing: cancelled) and records the presets.
class ScriptedSaveDialog final : public SaveDialog {
public:
    std::optional<QString> ask(QWidget*, const QString& preset) override
    {
        presets.append(preset);
        return answer;
    }

    std::optional<QString> answer;
    QStringList presets;
};

class RecordingLinkOpener final : public LinkOpener {
public:
    void open(const QUrl& url) override { opened.append(url); }

    QList<QUrl> opened;
};

} // namespace tarvelon::testing
