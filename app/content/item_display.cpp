// Showing an item: the note editor or the web view.
#include "controls/my_rich_edit.h"
#include "forms/panel.h"
#include "mainform/main_form.h"

void TMainForm::CreateWebBrowser() {}

void TMainForm::ShowWebBrowser(bool show) {
  if (show) CreateWebBrowser();
  Panel_WebBrowser->setVisible(show && FWebBrowser);
  MyRichEdit1->setVisible(!(show && FWebBrowser));
}

// The item's note; the item's web files come with the web view.
void TMainForm::ShowItemNotes(const std::string& folderPath) { LoadNotes(folderPath); }
