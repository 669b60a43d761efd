// One comment as the comment lists show it (text, author, time, pictures),
// and one entry of a comment list: the comment and the one it replies to.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/Record.h"
#include "Foundation/SizeImageModel.h"

namespace kv {

class CommentModel : public Record {
  public:
    using Text = std::optional<std::string>;

    Text user_content;
    Text info_type;
    Text commentType;
    Text toUserName;
    Text creatTm;
    Text userID;
    Text true_name;
    Text commentID;
    Text user_img;
    Text repution;
    Text user_level;
    std::vector<std::shared_ptr<SizeImageModel>> imgInfo;
};

class CompleteCommentModel : public Record {
  public:
    std::shared_ptr<CommentModel> userCommentModel;
    std::shared_ptr<CommentModel> replyCommentModel;
};

}  // namespace kv
