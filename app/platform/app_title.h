#pragma once
// The application's title: the caption of message boxes and dialogs that have
// no title of their own. "Orlune" until the configuration sets another.

#include <QString>

QString ApplicationTitle();
// A blank title keeps "Orlune".
void SetApplicationTitle(const QString& title);
