// Must not compile: the controls do not see the main window.
#include "mainform/main_form.h"
