#pragma once
// Why the one writer or reader of users' files refused or failed, in the
// language of the program's texts: each refusal has its language key, with
// the writer's or reader's own English words as the default; a failed call
// gives the system's text for its errno.

#include <string>

struct TUserFileError;
struct TUserFileReadError;

std::string UserFileReasonText(const TUserFileError& error);
std::string UserFileReadReasonText(const TUserFileReadError& error);
