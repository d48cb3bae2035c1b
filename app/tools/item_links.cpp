// Item links and the item-link pane.
// Commands not built yet do nothing.
#include "tools/item_links.h"

#include "forms/list_view.h"
#include "mainform/main_form.h"

void RefreshItemLinksView(TTreeNode* item) {
  if (!MainForm) return;
  MainForm->ListView3->clear();
}

void EndLinkMode() {
  if (!MainForm) return;
  MainForm->FLinkMode = false;
}

void TMainForm::Menu_MakeLinkClick(QObject* sender) {}
void TMainForm::Menu_ShowItemLinkClick(QObject* sender) {}
void TMainForm::Menu_LinkGoClick(QObject* sender) {}
void TMainForm::Menu_LinkSelectAllClick(QObject* sender) {}
void TMainForm::Menu_LinkBreakClick(QObject* sender) {}
void TMainForm::Btn_HideLinkClick(QObject* sender) {}
