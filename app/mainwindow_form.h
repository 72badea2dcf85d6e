#pragma once

class QLabel;
class QMainWindow;
class QPushButton;
class QWidget;

namespace harvelo {

// The window's widgets, built in code. The object names are what
// QMetaObject::connectSlotsByName wires the window's on_<name>_clicked slots to.
class MainWindowForm {
public:
    QWidget* centralwidget = nullptr;
    QLabel* label_2 = nullptr;
    QLabel* info = nullptr;
    QPushButton* exits = nullptr;
    QPushButton* pull_dn = nullptr;
    QLabel* KQ = nullptr;
    QLabel* info_2 = nullptr;
    QLabel* time = nullptr;
    QPushButton* open_file = nullptr;
    QPushButton* Convert = nullptr;

    void setupUi(QMainWindow* window);
    void retranslateUi(QMainWindow* window);
};

}  // namespace harvelo
