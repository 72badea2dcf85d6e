#pragma once

#include <QByteArray>

#include <random>

// Text of random pieces: ASCII runs of 0 to 40 bytes (past the blocks of 4, 8
// and 16 that ASCII is handled in) and characters of two, three and four
// bytes, so that every run length meets every kind of neighbour; and, if one
// is given, separators between them (the only place they occur).
QByteArray randomUtf8(std::mt19937& random, int pieces, char separator = '\0');
