/*
 * Writes and reads a meeting of several classes as one JSON document. Writing nests each class's
 * own meeting-file object beside its name, then adds the running order. Reading checks the outer
 * fields first, hands each nested object to the plain meeting reader, and has the assembled whole
 * checked last. Classes are numbered from 1 in the file but from 0 in memory, so the writer adds
 * one and the reader takes it off. A failure comes back as a UiError in place of the meeting.
 */
#include "base/classedmeetingfile.h"

#include "base/atomicwrite.h"
#include "base/inputfile.h"
#include "base/meetingfile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <utility>

namespace tarvelon {

namespace {

const QString FormatName = QStringLiteral("tarvelon-meeting");

// The reason must bring its own full stop, since the sentence adds none.
UiError notClassed(const QString& why)
{
    return UiError(QStringLiteral("Это не файл встречи Tarvelon: %1").arg(why));
}

// Broken JSON, or a root that is not an object, gives an empty object, so callers see missing
// fields and no error.
QJsonObject objectOf(const QByteArray& json)
{
    QByteArray bytes = json;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    return QJsonDocument::fromJson(bytes).object();
}

// A whole number of a JSON value, or none: 2.0 is 2, 2.5 and "2" are not.
std::optional<std::int32_t> wholeNumber(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (number != static_cast<double>(static_cast<std::int32_t>(number)))
        return std::nullopt;
    return static_cast<std::int32_t>(number);
}

} // namespace

QByteArray classedMeetingFileBytes(const ClassedMeeting& meeting)
{
    QJsonObject root;
    root.insert(QStringLiteral("format"), FormatName);
    root.insert(QStringLiteral("version"), ClassedMeetingFormatVersion);
    QJsonArray classes;
    for (const MeetingClass& entry : meeting.classes) {
        // Parsing the plain writer's bytes back puts the class into the tree as a real object, not
        // as a string of escaped JSON.
        QJsonObject own = objectOf(meetingFileBytes(entry.meeting));
        QJsonObject item;
        item.insert(QStringLiteral("name"), QString::fromStdString(entry.name));
        item.insert(QStringLiteral("meeting"), own);
        classes.append(item);
    }
    root.insert(QStringLiteral("classes"), classes);
    QJsonArray running;
    // Class index 0 in heat 5 is stored as [1, 5]; the heat goes out as it stands.
    for (const RunningSlot& slot : meeting.running)
        running.append(QJsonArray{slot.classIndex + 1, slot.heat});
    root.insert(QStringLiteral("running"), running);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// Looks only at the format name and at the key being there. The version and the contents are left
// to readClassedMeeting, so true does not promise a successful read.
bool holdsClasses(const QByteArray& bytes)
{
    const QJsonObject root = objectOf(bytes);
    return root.value(QStringLiteral("format")).toString() == FormatName &&
           root.contains(QStringLiteral("classes"));
}

Reading<ClassedMeeting> readClassedMeeting(const QByteArray& bytes)
{
    QByteArray json = bytes;
    if (json.startsWith("\xEF\xBB\xBF"))
        json.remove(0, 3);
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        // The plain reader words a broken file best: the line of the error.
        const Reading<Meeting> plain = readMeeting(bytes);
        if (const UiError* failure = failureOf(plain))
            return *failure;
    }
    // If the plain reader reported nothing, the failed parse still leaves a null document, and the
    // next check refuses it.
    const QJsonObject root = document.object();
    if (!document.isObject() || root.value(QStringLiteral("format")).toString() != FormatName)
        return UiError(QStringLiteral("Это не файл встречи Tarvelon."));
    const auto version = wholeNumber(root.value(QStringLiteral("version")));
    if (!version || *version < 1)
        return notClassed(QStringLiteral("поле «version» должно быть целым числом от 1."));
    // Decided before the other fields are looked at, so a file with a newer layout gets the advice
    // to update, not a complaint about its fields.
    if (*version > ClassedMeetingFormatVersion)
        return UiError(QStringLiteral("Файл встречи записан более новой версией Tarvelon (формат %1): "
                                      "эта версия читает формат не новее %2. Обновите программу.")
                           .arg(*version)
                           .arg(ClassedMeetingFormatVersion));
    if (!root.value(QStringLiteral("classes")).isArray())
        return notClassed(QStringLiteral("поле «classes» должно быть списком классов."));
    ClassedMeeting meeting;
    const QJsonArray classes = root.value(QStringLiteral("classes")).toArray();
    for (qsizetype c = 0; c < classes.size(); ++c) {
        // An entry that is not an object turns into an empty one and is refused for its missing
        // name; the message then gives its position, counted from 1.
        const QJsonObject item = classes.at(c).toObject();
        const QJsonValue name = item.value(QStringLiteral("name"));
        if (!name.isString())
            return notClassed(QStringLiteral("у класса %1 нет названия («name»).").arg(c + 1));
        if (!item.value(QStringLiteral("meeting")).isObject())
            return notClassed(QStringLiteral("у класса «%1» нет встречи («meeting»).").arg(name.toString()));
        // readMeeting takes a file's bytes, so the object is written out again; each class thus
        // passes the same checks as a separate meeting file.
        Reading<Meeting> own =
            readMeeting(QJsonDocument(item.value(QStringLiteral("meeting")).toObject()).toJson(QJsonDocument::Compact));
        if (const UiError* failure = failureOf(own))
            return UiError(QStringLiteral("Класс «%1»: %2").arg(name.toString(), failure->message()));
        meeting.classes.push_back({name.toString().toStdString(), std::get<Meeting>(std::move(own))});
    }
    if (!root.value(QStringLiteral("running")).isArray())
        return notClassed(QStringLiteral("поле «running» должно быть списком заездов."));
    const QJsonArray running = root.value(QStringLiteral("running")).toArray();
    for (qsizetype i = 0; i < running.size(); ++i) {
        // Anything but an array of exactly two whole numbers, such as [2] or "1", leaves at least
        // one of the values empty.
        const QJsonArray pair = running.at(i).toArray();
        const auto classNumber = pair.size() == 2 ? wholeNumber(pair.at(0)) : std::nullopt;
        const auto heat = pair.size() == 2 ? wholeNumber(pair.at(1)) : std::nullopt;
        if (!classNumber || !heat)
            return notClassed(QStringLiteral("в поле «running» заезд %1 должен быть парой чисел [класс, заезд].")
                                  .arg(i + 1));
        // [2, 5] becomes class index 1 and heat 5. No range is checked here, so [0, 5] goes on as
        // index -1.
        meeting.running.push_back({*classNumber - 1, *heat});
    }
    // Runs last because it needs the classes and the running order together.
    if (const auto failure = checkClassedMeeting(meeting))
        return notClassed(QString::fromStdString(failure->message) + u'.');
    return meeting;
}

Reading<ClassedMeeting> readClassedMeetingFile(const QString& path)
{
    // The classes together stay as far below this as one meeting does.
    constexpr qint64 LargestMeeting = qint64{64} * 1024 * 1024;
    Reading<QByteArray> read =
        readInputFile(path, LargestMeeting, QStringLiteral("Это не файл встречи Tarvelon: файл слишком велик."));
    if (auto* failure = std::get_if<UiError>(&read))
        return std::move(*failure);
    Reading<ClassedMeeting> meeting = readClassedMeeting(std::get<QByteArray>(read));
    // The path goes outermost, before a class name that the message may already carry.
    if (auto* failure = std::get_if<UiError>(&meeting))
        return UiError(QStringLiteral("«%1»: %2").arg(path, failure->message()));
    return meeting;
}

std::optional<UiError> saveClassedMeetingFile(const QString& path, const ClassedMeeting& meeting)
{
    // The full text is built in memory before the file is opened.
    return writeFileWhole(path, classedMeetingFileBytes(meeting));
}

} // namespace tarvelon
