#pragma once
// The user's guide in a window of its own: the guide is a local HTML page,
// so it shows in the program's web view (its pictures found beside it, its
// web links handed to the browser). One window serves every opening.

#include <QString>

class QWidget;
class TWebView;

// Shows the guide at path in the guide window of owner, making the window
// on first use and raising it afterwards. False when the page cannot be
// shown.
bool ShowUsersGuideWindow(QWidget* owner, const QString& path);
// The web view of owner's guide window; null while there is none.
TWebView* UsersGuideView(QWidget* owner);
