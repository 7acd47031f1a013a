# The locale Wine runs under. Wine takes its Unix file-name encoding from the
# locale, and when the locale names one that is not installed (a fresh
# Debian 12 has only C.UTF-8, while LANG often says en_US.UTF-8) it falls
# back to ASCII: a file named Привет.txt is then not found. Sourced by the
# scripts that start Wine: utf8_locale keeps the caller's locale when every
# part of it is installed and its character set is UTF-8, and otherwise
# runs under C.UTF-8.
utf8_locale() {
    if [ -z "$(locale 2>&1 >/dev/null)" ] && [ "$(locale charmap 2>/dev/null)" = UTF-8 ]; then
        return 0
    fi
    # (bash warns about each missing locale as it takes the variables in)
    {
        export LANG=C.UTF-8
        unset LC_ALL LC_CTYPE LC_NUMERIC LC_TIME LC_COLLATE LC_MONETARY LC_MESSAGES LC_PAPER \
              LC_NAME LC_ADDRESS LC_TELEPHONE LC_MEASUREMENT LC_IDENTIFICATION
    } 2>/dev/null
}
