# Copies the resource images into the page's bin/ and lists them in
# bin/files.txt, which the page reads to fill the browser's run folder.
file(GLOB images RELATIVE ${FROM} ${FROM}/*.PIK)
list(SORT images)
file(MAKE_DIRECTORY ${TO})
set(list "")
foreach(f IN LISTS images)
  file(COPY_FILE ${FROM}/${f} ${TO}/${f} ONLY_IF_DIFFERENT)
  string(APPEND list "${f}\n")
endforeach()
file(WRITE ${TO}/files.txt.new "${list}")
file(COPY_FILE ${TO}/files.txt.new ${TO}/files.txt ONLY_IF_DIFFERENT)
file(REMOVE ${TO}/files.txt.new)
