// Back and forward through the visited items.
#include "tools/navigation_history.h"

#include <QMenu>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <algorithm>

#include "mainform/main_form.h"
#include "mainform/main_form_state.h"

void TNavigationHistory::SelectionChanging(TTreeNode* leaving) {
  if (leaving) {
    // Only a repeat directly after itself is dropped: leaving A, B and A again gives three
    // entries, while leaving A twice in a row gives one.
    if (FBackHistory.empty() || FBackHistory.back() != leaving) FBackHistory.push_back(leaving);
    if (FClearForwardOnSelect) FForwardHistory.clear();
  }
  FClearForwardOnSelect = true;
}

void TNavigationHistory::RemoveFromHistory(const TTreeNode* item) {
  if (!item) return;
  auto drop = [item](std::vector<TTreeNode*>& list) { std::erase(list, item); };
  drop(FBackHistory);
  drop(FForwardHistory);
}

void TNavigationHistory::ReplaceInHistory(TTreeNode* a, TTreeNode* b) {
  if (!a || !b || a == b) return;
  // Both directions are handled in one pass, with one change per entry: a, b, a becomes b, a, b.
  // Two separate passes would turn the new b entries back into a.
  for (std::vector<TTreeNode*>* list : {&FBackHistory, &FForwardHistory})
    for (TTreeNode*& entry : *list)
      if (entry == a)
        entry = b;
      else if (entry == b)
        entry = a;
}

void TNavigationHistory::Clear() {
  FBackHistory.clear();
  FForwardHistory.clear();
}

// With A, B, C in the back list and D selected, going back to index 1 selects B, and the selection
// change appends D. D and then C move to the forward list, whose last entry C is the next step
// forward. Only A stays in the back list.
bool TNavigationHistory::Go(std::vector<TTreeNode*>& from, std::vector<TTreeNode*>& to, int index,
                            const TSelect& select) {
  if (index < 0 || index >= int(from.size()) || !from[size_t(index)]) return false;
  // The target is copied out first because select may append to this very list and move its
  // storage.
  TTreeNode* target = from[size_t(index)];
  // Selecting the target runs the ordinary selection change, which would empty the forward list if
  // the flag were still set. It is set again afterwards for the case that no change took place.
  FClearForwardOnSelect = false;
  const bool selected = select(target);
  FClearForwardOnSelect = true;
  if (!selected) return false;
  // The selection change may have added the item left to the back list.
  for (int j = int(from.size()) - 1; j > index; --j) {
    if (from[size_t(j)]) to.push_back(from[size_t(j)]);
    from.erase(from.begin() + j);
  }
  // The entry is now the selected item, so it belongs to neither list until it is left again.
  from.erase(from.begin() + index);
  return true;
}

void BuildHistoryMenu(TMainForm& form, QMenu& menu, bool forward) {
  menu.clear();
  const std::vector<TTreeNode*> items = forward ? form.History().ForwardItems() : form.History().BackItems();
  const QString hintPrefix = forward ? "Go forward: '" : "Go back: '";
  int n = 0;
  // Newest entries are at the end, hence the backward walk. A null entry is skipped without using
  // up a number.
  for (int i = int(items.size()) - 1; i >= 0 && n < 15; --i) {
    TTreeNode* item = items[size_t(i)];
    if (!item) continue;
    const QString title = item->text(0).left(48);
    // Hexadecimal gives each of the 15 rows a single-character mnemonic: the tenth gets A, the
    // last F.
    ++n;
    // The title as typed: an "&" in it is no mnemonic.
    QAction* action = menu.addAction(QString("&%1. ").arg(n, 0, 16).toUpper() + QString(title).replace('&', "&&"));
    action->setData(i);
    SetControlHint(action, hintPrefix + title + "'");
    // The captured index refers to the list as it was when the menu was built, so the menu has to
    // be rebuilt before each use.
    QObject::connect(action, &QAction::triggered, &form, [&form, forward, i] {
      form.Guarded([&] {
        // Success is judged by the item selected afterwards, which also catches a selection that
        // was refused.
        auto select = [&form](TTreeNode* target) {
          form.SelectNode(target);
          return form.SelectedNode() == target;
        };
        if (forward)
          form.History().GoForward(i, select);
        else
          form.History().GoBack(i, select);
      });
    });
  }
}

void BindNavigationEvents(TMainForm& form) {
  form.Btn_NavigateBack->setMenu(form.PopMenu_Back);
  form.Btn_NavigateForward->setMenu(form.PopMenu_Forward);
  QObject::connect(form.PopMenu_Back, &QMenu::aboutToShow, &form,
                   [&form] { form.Guarded([&] { BuildHistoryMenu(form, *form.PopMenu_Back, false); }); });
  QObject::connect(form.PopMenu_Forward, &QMenu::aboutToShow, &form,
                   [&form] { form.Guarded([&] { BuildHistoryMenu(form, *form.PopMenu_Forward, true); }); });
}

void TMainForm::Btn_NavigateBackClick(QObject* sender) {
  // A direct trigger does not open the menu, so aboutToShow has not refreshed it; the rebuild puts
  // the most recent entry first.
  BuildHistoryMenu(*this, *PopMenu_Back, false);
  if (!PopMenu_Back->actions().isEmpty()) PopMenu_Back->actions().first()->trigger();
}

void TMainForm::Btn_NavigateForwardClick(QObject* sender) {
  BuildHistoryMenu(*this, *PopMenu_Forward, true);
  if (!PopMenu_Forward->actions().isEmpty()) PopMenu_Forward->actions().first()->trigger();
}
