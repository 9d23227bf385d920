#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Receives the files the program hands to the desktop (QDesktopServices::setUrlHandler).
class OpenedFiles : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};
