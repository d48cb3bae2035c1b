#pragma once
// The help menu and the about box.

class QWidget;
class TConfigOptions;

// Shows the about box modally.
void ShowAboutBox(QWidget* owner, TConfigOptions* options);
