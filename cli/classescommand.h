#pragma once

#include <QString>
#include <QStringList>

#include <atomic>

// tarvelon-cli --classes ИМЕНА M …: plans a meeting of classes that share
// the cars, one grid per class, and the day's running order.
bool isClassesCommand(const QStringList& arguments);
QString classesUsage();
int runClassesCommand(const QStringList& arguments, const std::atomic<bool>& interrupted);
