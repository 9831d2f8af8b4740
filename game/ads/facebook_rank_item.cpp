#include "game/ads/facebook_rank_item.hpp"

#include <cstring>
#include <optional>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/io/web_image.hpp"

namespace hoop {

void FacebookRankItem::SetRanking(int index) {
    if (rankImage) {
        const bool medal =
            index >= 0 && index < 3 && static_cast<size_t>(index) < rankSprites.size();
        rankImage->object().setActive(medal);
        if (medal) rankImage->sprite = rankSprites[static_cast<size_t>(index)];
    }
    if (rankingText) rankingText->text = std::to_string(index + 1);
}

void FacebookRankItem::SetScore(int score) {
    if (scoreText) scoreText->text = std::to_string(score);
}

void FacebookRankItem::SetName(std::string_view name) {
    if (nameText) nameText->text = std::string(name);
}

void FacebookRankItem::downloadPicture(std::string url) {
    if (!object().activeInHierarchy()) {
        pictureWaiting_ = true;
        waitingUrl_ = std::move(url);
        return;
    }
    StartRoutine(GETTexture(std::move(url)));
}

void FacebookRankItem::OnEnable() {
    if (!pictureWaiting_) return;
    pictureWaiting_ = false;
    StartRoutine(GETTexture(std::move(waitingUrl_)));
}

std::shared_ptr<eng::Texture> FacebookRankItem::textureOf(const eng::WebImage& image) {
    auto texture = eng::Texture::create(image.width, image.height);
    texture->filter = eng::FilterMode::Bilinear;
    auto& pixels = texture->mutablePixels();
    const size_t rowBytes = static_cast<size_t>(image.width) * 4;
    for (int y = 0; y < image.height; ++y)
        std::memcpy(&pixels[static_cast<size_t>(image.height - 1 - y) * image.width],
                    &image.rgba[static_cast<size_t>(y) * rowBytes], rowBytes);
    texture->markChanged();
    return texture;
}

eng::Routine FacebookRankItem::GETTexture(std::string picURL) {
    // No address yet (no picture message for this friend): the default picture stays.
    if (picURL.empty()) co_return;
    auto* downloads = engine().system<eng::WebImageDownloads>();
    if (!downloads) {
        eng::log::warning("error :picture downloads are not available here");
        co_return;
    }
    // The result lands in this routine's frame. Stopping the routine (the row destroyed or
    // closed) destroys the transfer with it, which cancels the download: the callback
    // never runs once the frame is gone. (The wait's predicate captures only a pointer:
    // g++ 12 may destroy a co_await's temporaries twice.)
    std::optional<eng::WebImageResult> outcome;
    std::optional<eng::WebImageResult>* slot = &outcome;
    eng::WebImageDownload transfer = downloads->download(
        std::move(picURL), [slot](eng::WebImageResult& r) { *slot = std::move(r); });
    co_await eng::WaitUntil([slot] { return slot->has_value(); });
    const eng::WebImageResult& result = *outcome;
    if (!result.ok()) {
        eng::log::warningf("error :%s", result.error.c_str());
        co_return;
    }
    if (!headImage) co_return;
    headImage->sprite = eng::Sprite::fromTexture(textureOf(result.image));
    downloaded_ = true;
}

}  // namespace hoop
