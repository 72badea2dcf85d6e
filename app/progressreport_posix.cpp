/*
 * Shows no progress anywhere: show() ignores the fraction, and hide() merely clears the flag it
 * set.
 */
#include "app/progressreport.h"

namespace harvelo {

ProgressReport::ProgressReport(QWidget* window) : QObject(window), window_(window) {}
ProgressReport::~ProgressReport() = default;

void ProgressReport::show(double) {
    shown_ = true;
}

void ProgressReport::hide() {
    shown_ = false;
}

}  // namespace harvelo
