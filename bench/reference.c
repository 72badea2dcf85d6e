/* The floor we compare against: read the file, split each line at commas and
 * write every field as a string with libxlsxwriter in constant_memory mode.
 * Usage: reference INPUT OUTPUT */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <xlsxwriter.h>

/* Exits with 2 for wrong usage, 1 when the input cannot be opened or the workbook cannot be
   closed. */
int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: %s INPUT OUTPUT\n", argv[0]);
        return 2;
    }
    FILE *in = fopen(argv[1], "rb");
    if (!in) {
        perror(argv[1]);
        return 1;
    }
    /* In constant_memory mode only the current row is held, so rows must be written in ascending
       order, as the loop below does. */
    lxw_workbook_options options = {.constant_memory = LXW_TRUE, .tmpdir = NULL, .use_zip64 = LXW_TRUE};
    lxw_workbook *workbook = workbook_new_opt(argv[2], &options);
    lxw_worksheet *worksheet = workbook_add_worksheet(workbook, NULL);
    char *line = NULL;
    size_t capacity = 0;
    ssize_t length;
    lxw_row_t row = 1;
    while ((length = getline(&line, &capacity, in)) != -1) {
        /* Strips both characters of a Windows line end: "a,b\r\n" shrinks from 5 to 3. */
        while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r'))
            line[--length] = '\0';
        if (length == 0)
            continue;
        lxw_col_t col = 0;
        /* Each comma is overwritten to end its field in place. An empty field writes nothing but
           still takes a column: "a,,b" fills columns 0 and 2. */
        for (char *field = line, *comma;; field = comma + 1, ++col) {
            comma = strchr(field, ',');
            if (comma)
                *comma = '\0';
            if (*field)
                worksheet_write_string(worksheet, row, col, field, NULL);
            if (!comma)
                break;
        }
        ++row;
    }
    free(line);
    fclose(in);
    /* The file is assembled here, so an unwritable output path shows up only now. */
    lxw_error error = workbook_close(workbook);
    if (error != LXW_NO_ERROR) {
        fprintf(stderr, "%s: %s\n", argv[2], lxw_strerror(error));
        return 1;
    }
    return 0;
}
