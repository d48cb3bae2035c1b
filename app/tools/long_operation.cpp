/*
 * Keeps the window view-only while the object lives, then restores the earlier mode.
 */
#include "tools/long_operation.h"

#include "mainform/main_form.h"

TLongOperation::TLongOperation(TMainForm& window) : window_(window), previousBusy_(window.SetViewOnlyMode(true)) {}

TLongOperation::~TLongOperation() { window_.SetViewOnlyMode(previousBusy_); }
