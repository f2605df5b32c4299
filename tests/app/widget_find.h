// Finding a dialog's control by its object name in tests; a missing one fails the test and gives null.
#pragma once
#include <gtest/gtest.h>

#include <QString>
#include <QWidget>

template <class T>
T* Find(const QWidget& dlg, const char* pszName)
{
    T* pWidget = dlg.findChild<T*>(QString::fromLatin1(pszName));
    EXPECT_NE(pWidget, nullptr) << pszName;
    return pWidget;
}
