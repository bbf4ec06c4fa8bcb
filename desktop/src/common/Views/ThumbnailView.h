#pragma once

#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// The generated meta-object code needs the whole type for the property.
Q_MOC_INCLUDE("common/ViewModels/AssistantImageViewModel.h")

namespace wrenhold::desktop {

class AssistantImageViewModel;

// Shows an attached image's thumbnail filling the item, cropped to its proportions. It shows the
// picture the image decoded once off the Qt thread, so making a view (a delegate coming back into
// sight) costs one small texture and no decoding; nothing shows until the thumbnail is there, and
// nothing once the image is gone.
class ThumbnailView : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(wrenhold::desktop::AssistantImageViewModel* image READ image WRITE setImage NOTIFY imageChanged)
    // The size in pixels of the picture shown now; empty while there is none.
    Q_PROPERTY(QSize shownSize READ shownSize NOTIFY shownChanged)

public:
    explicit ThumbnailView(QQuickItem* parent = nullptr);

    [[nodiscard]] AssistantImageViewModel* image() const noexcept { return image_; }
    void setImage(AssistantImageViewModel* image);
    [[nodiscard]] QSize shownSize() const { return shown_.size(); }

signals:
    void imageChanged();
    void shownChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& now, const QRectF& before) override;

private:
    void Show();

    QPointer<AssistantImageViewModel> image_;
    QMetaObject::Connection watch_;
    QImage shown_;
    // The texture no longer holds what is shown.
    bool textureStale_ = true;
};

}  // namespace wrenhold::desktop
