#include "common/Views/ThumbnailView.h"

#include "common/ViewModels/AssistantImageViewModel.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

#include <algorithm>

namespace wrenhold::desktop {

ThumbnailView::ThumbnailView(QQuickItem* parent) : QQuickItem(parent) { setFlag(ItemHasContents, true); }

void ThumbnailView::setImage(AssistantImageViewModel* image) {
    if (image_ == image) return;
    disconnect(watch_);
    image_ = image;
    if (image != nullptr) watch_ = connect(image, &AssistantImageViewModel::thumbnailChanged, this, &ThumbnailView::Show);
    Show();
    emit imageChanged();
}

void ThumbnailView::Show() {
    const QImage now = image_ ? image_->Thumbnail() : QImage();
    if (now.cacheKey() == shown_.cacheKey()) return;
    shown_ = now;
    textureStale_ = true;
    update();
    emit shownChanged();
}

void ThumbnailView::geometryChange(const QRectF& now, const QRectF& before) {
    QQuickItem::geometryChange(now, before);
    update();
}

QSGNode* ThumbnailView::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    auto* node = static_cast<QSGImageNode*>(old);
    if (shown_.isNull() || width() <= 0 || height() <= 0) {
        delete node;
        textureStale_ = true;
        return nullptr;
    }
    if (node == nullptr) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
        textureStale_ = true;
    }
    if (textureStale_) {
        node->setTexture(window()->createTextureFromImage(shown_));
        textureStale_ = false;
    }
    // The middle of the picture at the item's proportions, so that it fills the item uncut by bars.
    const QSizeF picture = shown_.size();
    const qreal scale = std::max(width() / picture.width(), height() / picture.height());
    const QSizeF seen(width() / scale, height() / scale);
    node->setSourceRect(QRectF(QPointF((picture.width() - seen.width()) / 2, (picture.height() - seen.height()) / 2), seen));
    node->setRect(boundingRect());
    return node;
}

}  // namespace wrenhold::desktop
