#pragma once

#include <QString>

// File paths inside right-to-left sentences. The bidirectional algorithm
// reorders a path's neutral slashes and dots around the Persian words next
// to it ("tmp/…/deposit.ini/"); a path wrapped in a left-to-right embedding
// (U+202A … U+202C) reads as it is written, and the two characters are
// invisible. (Qt 6.4 draws the newer isolates, U+2066 … U+2069, as if they
// were not there.) A path is what stands between « and » and holds a / or \, or
// a word outside them that starts like one (/, \, ~, ./, ../, a drive
// letter). Dates (digits and slashes only) stay as they are: they read
// right already.
QString isolatePaths(const QString &text);
