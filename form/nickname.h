// The rules a nickname keeps, since it names the application file: a plain file name on
// Linux and on DOS alike, in the current directory.
#pragma once

// Why the nickname cannot name the file, in words for the applicant; null when it can.
const char* NicknameRefusal(const char* nickname);
